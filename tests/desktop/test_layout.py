"""What the layout shows: the hidden fields of "$QWKZ" clear of their
captions, and no maximise action on the windows of a fixed size (read from
the window manager's own list of what each window allows)."""
import re

import desktop


def window_properties(title, *names):
    """What xprop tells of the one shown window whose title begins so."""
    def read():
        ids = desktop.run_tool(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title)]).split()
        return desktop.run_tool(["xprop", "-id", ids[0]] + list(names)) if len(ids) == 1 else None
    return desktop.wait_for(read, "the properties of %r" % title)


def check_fixed_without_maximise(test, title):
    with test.subTest(window=title):
        listed = window_properties(title, "WM_NORMAL_HINTS", "_NET_WM_ALLOWED_ACTIONS")
        smallest = re.search(r"minimum size: (\d+ by \d+)", listed)
        largest = re.search(r"maximum size: (\d+ by \d+)", listed)
        test.assertTrue(smallest and largest and smallest.group(1) == largest.group(1),
                        "%r is not of a fixed size: %s" % (title, listed))
        actions = set(re.findall(r"_NET_WM_ACTION_\w+", listed))
        test.assertIn("_NET_WM_ACTION_CLOSE", actions, "the window manager's list was read")
        test.assertFalse(actions & {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"},
                         "%r may be maximised: %s" % (title, sorted(actions)))


class HiddenFieldsTest(desktop.DesktopTest):
    arguments = ("$QWKZ",)

    def test_values_clear_of_their_captions(self):
        for caption, value in (("Disk Files Directory:", "GRIDS"), ("Article ID:", "1")):
            with self.subTest(caption=caption):
                caption_box = desktop.extents(desktop.find(self.main, role="label", name=caption, showing=True))
                value_box = desktop.extents(desktop.find(self.main, role="label", name=value, showing=True))
                self.assertGreaterEqual(value_box[0], caption_box[0] + caption_box[2],
                                        "%r at x=%d covers its caption %r (x=%d, %d wide)"
                                        % (value, value_box[0], caption, caption_box[0], caption_box[2]))


class FixedSizeWindowsTest(desktop.DesktopTest):
    def test_no_maximise_action(self):
        check_fixed_without_maximise(self, "The Kalmora Article Index Database")
        self.open_browser()
        check_fixed_without_maximise(self, desktop.BROWSER_TITLE)
        desktop.press("Escape")
        self.program.no_window(desktop.BROWSER_TITLE)
        desktop.click(self.button("Query"))
        self.program.window("Query Dialog")
        check_fixed_without_maximise(self, "Query Dialog")
        desktop.press("Escape")
        self.program.no_window("Query Dialog")
        desktop.click(self.button("Last record"))
        desktop.click(self.button("View"))
        self.program.window("Information")
        check_fixed_without_maximise(self, "Information")
        desktop.press("Return")
        self.program.no_window("Information")
