"""About from the two ways to the menu: the box appears, stays while the menu
hands the focus back, and closes on a key, a click, or another window of the
program taking the focus."""
import desktop

SPLASH_LINE = "The Kalmora Article Index Database"


class AboutTest(desktop.DesktopTest):
    def splashes(self):
        return [w for w in self.program.windows()
                if desktop.find_all(w, role="label", name=SPLASH_LINE)]

    def choose_about(self):
        desktop.click(self.program.menu_item("About Vantry"))

    def assert_about_shown(self):
        """The menu hands the focus back to the main window as it closes, then
        the box takes the focus: once it has it, and the menu is gone, the box is
        still there."""
        box = desktop.wait_for(lambda: (lambda found: found[0] if len(found) == 1 else None)(self.splashes()),
                               "the About box")
        desktop.wait_for(lambda: not self.program.popups.shown(), "the menu closed")
        desktop.wait_for(lambda: desktop.has_state(box, "active"), "the About box active")
        self.assertEqual(len(self.splashes()), 1, "the About box still shown")

    def test_about_from_the_help_button_closes_on_a_key(self):
        desktop.click(self.button("Help and About information for Vantry"))
        self.choose_about()
        self.assert_about_shown()
        desktop.press("space")
        desktop.wait_for(lambda: not self.splashes(), "the About box closed by a key")

    def test_about_from_the_right_click_menu_closes_on_the_main_window(self):
        # On a label: the edits have their own menu of Copy and Select All.
        desktop.click(desktop.find(self.main, role="label", name="Article Type:"), button=3)
        self.choose_about()
        self.assert_about_shown()
        # Back to the main window: it takes the focus, which closes the box.
        desktop.click(self.status_line())
        desktop.wait_for(lambda: not self.splashes(), "the About box closed by the main window taking the focus")
