"""The result list: opened from the main window by its shortcut and by a click
on the status line, sorted by a click on a header, and moving the main window
to the row chosen with the keyboard."""
import desktop

ARTICLES = 6
LIST_TITLE = "Result List"


class ResultListTest(desktop.DesktopTest):
    def cell_texts(self, table, column):
        """The texts of one column, row by row, as the bus reads them (the rows on the screen)."""
        grid = table.queryTable()
        return [grid.getAccessibleAt(row, column).name for row in range(min(grid.nRows, 20))]

    def test_list_by_shortcut_sorted_and_chosen_by_keys(self):
        status = self.status_line()
        desktop.click(self.button("Next record"))
        self.assert_text(status, "Article 2/%d" % ARTICLES)
        desktop.press("ctrl+l")
        window = self.program.window(LIST_TITLE)
        table = desktop.find(window, role="table", name="Articles")
        self.assert_text(desktop.find(window, role="label", name="%d articles" % ARTICLES), "%d articles" % ARTICLES)
        desktop.wait_equal(lambda: self.cell_texts(table, 4)[:3],
                           ["Better Grids", "Quicker start-up", 'Problems with "long" file names'],
                           "the titles in the main window's order")
        desktop.wait_for(lambda: desktop.has_state(desktop.find(table, role="table cell", name="Quicker start-up"),
                                                   "selected"), "the current article selected")

        # A click on the Title header sorts the list; the main window stays where it is.
        desktop.click(table.queryTable().getColumnHeader(4))
        desktop.wait_equal(lambda: self.cell_texts(table, 4)[0], "Better Grids", "the first title in title order")
        desktop.wait_equal(lambda: self.cell_texts(table, 4)[1], "GRIDUTIL.ZIP", "the second title in title order")
        self.assert_text(status, "Article 2/%d" % ARTICLES)

        # Ctrl+Home, Down, Return: the second row of the sorted list, the disk, in the main window.
        desktop.press("ctrl+Home")
        desktop.press("Down")
        desktop.press("Return")
        self.assert_text(status, "Article 5/%d" % ARTICLES)
        self.assert_text(self.field("Title:"), "GRIDUTIL.ZIP")
        desktop.press("Escape")
        self.program.no_window(LIST_TITLE)

    def test_list_by_a_click_on_the_status_line(self):
        status = self.status_line()
        desktop.click(self.button("Last record"))
        self.assert_text(status, "Article %d/%d" % (ARTICLES, ARTICLES))
        desktop.click(status)
        window = self.program.window(LIST_TITLE)
        table = desktop.find(window, role="table", name="Articles")
        desktop.wait_for(lambda: desktop.has_state(desktop.find(table, role="table cell", name="Printing made plain"),
                                                   "selected"), "the last article selected")
        # Double click on the first row's title.
        desktop.click(desktop.find(table, role="table cell", name="Better Grids"), repeat=2)
        self.assert_text(status, "Article 1/%d" % ARTICLES)
