"""Every window inside a small screen (800 x 600) and inside a large one at
scale factor 2, frame and title bar included; on a small screen at scale
factor 2, where the fixed windows are larger than the screen, each keeps its
top-left corner on it. The windows are opened by keys and measured with the
X tools."""
import desktop

MAIN = "The Kalmora Article Index Database"


class Screens(desktop.DesktopTest):
    def check_every_window(self):
        width, height = desktop.screen_size()

        def placed(title):
            def fits():
                x, y, w, h = frame = desktop.window_frame(title)
                if w <= width and h <= height:
                    return frame if x >= 0 and y >= 0 and x + w <= width and y + h <= height else None
                # Larger than the screen: its title bar on it, from the top-left corner.
                return frame if 0 <= x < 8 and 0 <= y < 8 else None
            try:
                desktop.wait_for(fits, "%s inside %dx%d" % (title, width, height))
            except desktop.Timeout:
                raise AssertionError("%s: frame %r not placed on %dx%d after %.0f s"
                                     % (title, desktop.window_frame(title), width, height, desktop.WAIT_SECONDS))

        placed(MAIN)
        desktop.press("alt+q")
        placed("Query Dialog")
        desktop.press("alt+s")  # SQL: the dialog grows
        placed("Query Dialog")
        desktop.press("Escape")
        self.program.no_window("Query Dialog")
        desktop.press("alt+s")
        placed(desktop.BROWSER_TITLE)
        desktop.press("Down", "Return")  # the first file of the list
        placed("Source Viewer: ")
        desktop.press("F1")
        placed("Vantry Help")


class SmallScreenTest(Screens):
    screen_size = "800x600"

    def test_small_screen(self):
        self.check_every_window()


class ScaleFactorTwoTest(Screens):
    scale_factor = 2

    def test_scale_factor_two(self):
        self.check_every_window()


class SmallScreenScaledTest(Screens):
    screen_size = "800x600"
    scale_factor = 2

    def test_small_screen_scale_factor_two(self):
        self.check_every_window()
