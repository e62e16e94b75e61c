"""Where the windows open on a large and a small screen and at scale factor 2:
the main window centred with its title bar on the screen, the result list and
Find beside it where there is room, else clear of its tool bar and status
line, each fitted to the screen. Frames are read from the window manager."""
import desktop
from test_find import find_collection

MAIN = "The Kalmora Article Index Database"
SECONDARY = (("ctrl+l", "Result List"), ("ctrl+f", "Find in the Articles"))


def overlap(a, b):
    """The area two (x, y, width, height) boxes share."""
    width = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    height = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return max(0, width) * max(0, height)


def on_screen(frame, screen):
    x, y, w, h = frame
    return x >= 0 and y >= 0 and x + w <= screen[0] and y + h <= screen[1]


class Placement(desktop.DesktopTest):
    # What the screen leaves room for: "beside" (clear of the main window),
    # "clear" (clear of its tool bar and status line), "on" (on the screen).
    expected = None

    def collection_directory(self):
        return find_collection()

    def check_placement(self):
        screen = desktop.screen_size()
        main = desktop.window_frame(MAIN)
        if main[2] <= screen[0] and main[3] <= screen[1]:
            desktop.wait_for(lambda: on_screen(desktop.window_frame(MAIN), screen), "the main window on the screen")
        else:
            # Larger than the screen: its title bar and tool bar on it, from its top-left corner.
            desktop.wait_for(lambda: (lambda x, y, w, h: 0 <= x < 8 and 0 <= y < 8)(*desktop.window_frame(MAIN)),
                             "the main window's top-left corner on the screen; it is at %r"
                             % (desktop.window_frame(MAIN),))
        main = desktop.window_frame(MAIN)
        status = desktop.extents(self.status_line())
        # The title bar, the tool bar and the status line below it.
        top_band = (main[0], main[1], main[2], status[1] + status[3] - main[1])
        for key, title in SECONDARY:
            with self.subTest(window=title):
                desktop.press(key)
                window = self.program.window(title)

                def placed():
                    frame = desktop.window_frame(title)
                    fine = on_screen(frame, screen) and {
                        "beside": lambda: overlap(frame, main) == 0,
                        "clear": lambda: overlap(frame, top_band) == 0,
                        "on": lambda: True}[self.expected]()
                    return frame if fine else None
                try:
                    frame = desktop.wait_for(placed, "%s %s the main window on %dx%d"
                                             % (title, self.expected, screen[0], screen[1]))
                except desktop.Timeout as e:
                    raise AssertionError("%s at %r, main window at %r, status line at %r: %s"
                                         % (title, desktop.window_frame(title), main, status, e))
                desktop.screenshot("%s/%s.png" % (self.out_dir, title.replace(" ", "-")))
                # Placed once: by the time it has the focus (the window manager has
                # mapped and placed it, the program has handled its showing), a
                # late move or a refit would show here.
                desktop.wait_for(lambda: desktop.has_state(window, "active"), "%s active" % title)
                self.assertEqual(desktop.window_frame(title), frame, "%s where it opened" % title)
                desktop.press("Escape")
                self.program.no_window(title)


class LargeScreenTest(Placement):
    expected = "beside"

    def test_beside_the_main_window(self):
        self.check_placement()


class SmallScreenTest(Placement):
    screen_size = "800x600"
    expected = "clear"

    def test_clear_of_tool_bar_and_status_line(self):
        self.check_placement()


class SmallScreenScaledTest(Placement):
    screen_size = "800x600"
    scale_factor = 2
    expected = "on"

    def test_title_bars_on_the_screen(self):
        self.check_placement()
