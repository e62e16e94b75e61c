"""Focus as a person sees and a screen reader hears it: each control that Tab
reaches shows the focus plainly (a picture of it with the focus differs from
one without it in a frame's worth of pixels whose colour changed clearly, not
by a faint tint), and one object at a time reports the focus on the bus."""
import os

import desktop

# Colours closer than this count as the same: a tint of the cells is no focus frame.
FUZZ = "25%"


VIEWS = ("tree", "list", "table", "tree table", "page tab list")


def focused_objects(root, into_views=False):
    """The objects below root that report the focus; by default not those inside a
    view (quicker on a large tree: a focused view reports the focus itself)."""
    inside = None if into_views else (lambda acc: acc.getRoleName() not in VIEWS)
    return [acc for acc in desktop.descendants(root, inside) if desktop.has_state(acc, "focused")]


def described(objects):
    return [(acc.getRoleName(), acc.name) for acc in objects]


class VisibleFocusTest(desktop.DesktopTest):
    def tab_to(self, root, is_target, what):
        """Tab until the focus is on the control is_target(acc) picks, each press awaited."""
        for _ in range(20):
            now = described(focused_objects(root))
            if any(is_target(acc) for acc in focused_objects(root)):
                return
            desktop.press("Tab")
            desktop.wait_for(lambda: described(focused_objects(root)) != now, "the focus moved on from %r" % (now,))
        raise AssertionError("Tab never reached %s" % what)

    def check_focus_shows(self, root, controls):
        """controls: (what, the control pictured, is_target on the focused object)."""
        for what, control, is_target in controls:
            with self.subTest(control=what):
                if any(is_target(acc) for acc in focused_objects(root)):
                    now = described(focused_objects(root))
                    desktop.press("Tab")
                    desktop.wait_for(lambda: described(focused_objects(root)) != now, "the focus moved on")
                without = desktop.picture_of(control, os.path.join(self.out_dir, "%s-without.png" % what))
                self.tab_to(root, is_target, what)
                x, y, w, h = desktop.extents(control)
                picture = os.path.join(self.out_dir, "%s-focused.png" % what)
                seen = []

                def clearly_changed():
                    desktop.picture_of(control, picture)
                    seen[:] = [desktop.pixels_differing(without, picture, FUZZ)]
                    # A frame two pixels wide around the control is about 4 (w + h) pixels: half of it shows.
                    return seen[0] >= 2 * (w + h)
                try:
                    desktop.wait_for(clearly_changed, "the focus seen on %s" % what)
                except desktop.Timeout:
                    raise AssertionError("the focus on %s (%dx%d) changed %s pixels clearly, fewer than %d"
                                         % (what, w, h, seen, 2 * (w + h)))

    def test_main_window_controls_show_focus(self):
        table = desktop.find(self.main, role="table", name="Keywords")
        tab = desktop.find(self.main, role="page tab", name="Ann Archer")
        self.check_focus_shows(self.main, [
            ("Summary", self.field("Article Summary:"), lambda a: a.name == "Article Summary:"),
            ("Biography", desktop.find(self.main, role="text", name="Biography"), lambda a: a.name == "Biography"),
            ("Keywords", table, lambda a: a.getRoleName() == "table"),
            ("Author tab", tab, lambda a: a.getRoleName() == "page tab list"),
        ])

    def test_disk_file_browser_shows_focus(self):
        browser = self.open_browser()
        tree = desktop.find(browser, role="tree", name="Directories")
        files = desktop.find(browser, role="list", name="Files")
        self.check_focus_shows(browser, [
            ("Directories", tree, lambda a: a.name == "Directories"),
            ("Files", files, lambda a: a.name == "Files"),
        ])


# The items a focused view passes the keys to, which report the focus with it.
ITEMS = ("table cell", "page tab", "list item", "tree item")


class OneFocusTest(desktop.DesktopTest):
    def test_one_control_reports_focus(self):
        """Round the main window with Tab: at each stop one control reports the
        focus, with at most the current item inside it that takes the keys."""
        stops = []
        for _ in range(12):
            focused = focused_objects(self.main, into_views=True)
            stops.append(described(focused))
            controls = [acc for acc in focused if acc.getRoleName() not in ITEMS]
            items = [acc for acc in focused if acc.getRoleName() in ITEMS]
            self.assertEqual(len(controls), 1, "focused at stop %d: %r" % (len(stops), stops[-1]))
            self.assertLessEqual(len(items), 1, "focused at stop %d: %r" % (len(stops), stops[-1]))
            for item in items:
                self.assertEqual((item.parent.getRoleName(), item.parent.name),
                                 (controls[0].getRoleName(), controls[0].name),
                                 "focused at stop %d: %r" % (len(stops), stops[-1]))
            desktop.press("Tab")
            desktop.wait_for(lambda: described(focused_objects(self.main, into_views=True)) != stops[-1],
                             "the focus moved on from %r" % (stops[-1],))
        # The round passed the texts, the grid and the tabs.
        reached = {name for stop in stops for role, name in stop}
        self.assertTrue({"Article Summary:", "Biography", "Keywords"} <= reached, stops)
