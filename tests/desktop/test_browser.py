"""The disk file browser as it opens: the tree shows the start of every name,
the first file is selected so View works at once, and Return on a file views it."""
import os

import desktop


class BrowserTest(desktop.DesktopTest):
    def collection_directory(self):
        # Deep enough that the current directory's row reaches past the tree's
        # right edge, which once scrolled the tree sideways.
        deep = os.path.join(self.out_dir, *("directory-%d" % i for i in range(6)), "disc")
        return desktop.collection_copy(deep)

    def test_tree_shows_the_start_of_every_name(self):
        browser = self.open_browser()
        tree = desktop.find(browser, role="tree")
        left, top, width, height = desktop.extents(tree)

        def names_in_view():
            return [(cell.name, desktop.extents(cell)[0]) for cell in desktop.find_all(tree, role="table cell")
                    if cell.name and desktop.extents(cell)[2] > 0 and top <= desktop.extents(cell)[1] < top + height]
        shown = desktop.wait_for(lambda: [n for n in names_in_view() if n[0] == "GRIDS"] and names_in_view(),
                                 "the current directory in view")
        cut = [(name, x) for name, x in shown if x < left]
        self.assertEqual(cut, [], "names starting left of the tree's edge at x=%d" % left)

    def test_first_file_selected_and_return_views(self):
        browser = self.open_browser()
        desktop.wait_for(lambda: desktop.has_state(desktop.find(browser, role="list item", name="GRID.PAS"),
                                                   "selected"), "the first file selected")
        desktop.click(desktop.find(browser, role="push button", name="View"))
        viewer = self.program.window(desktop.VIEWER_TITLE)
        self.assertTrue(viewer.name.endswith(os.sep + "GRID.PAS"), viewer.name)
        desktop.press("Escape")
        self.program.no_window(desktop.VIEWER_TITLE)

        desktop.click(desktop.find(browser, role="list item", name="GRIDPRN.PAS"))
        desktop.press("Return")
        viewer = self.program.window(desktop.VIEWER_TITLE)
        self.assertTrue(viewer.name.endswith(os.sep + "GRIDPRN.PAS"), viewer.name)
