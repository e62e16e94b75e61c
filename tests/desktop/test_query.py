"""Query and Clear: the query dialog's criteria narrow the list, Clear brings all articles back."""
import desktop

ARTICLES = 6


class QueryTest(desktop.DesktopTest):
    def open_query(self):
        desktop.click(self.button("Query"))
        return self.program.window("Query Dialog")

    def test_query_by_type_then_clear(self):
        dialog = self.open_query()
        types = desktop.find(dialog, role="combo box", where=lambda c: desktop.find_all(c, role="list item", name="Tip"))
        desktop.click(types)
        desktop.click(desktop.find(types, role="list item", name="Tip", showing=True))
        desktop.wait_for(lambda: desktop.has_state(desktop.find(dialog, role="check box", name="Article Type:"), "checked"),
                         "Article Type: ticked by the choice")
        desktop.click(desktop.find(dialog, role="push button", name="OK"))
        self.program.no_window("Query Dialog")
        self.assert_text(self.status_line(), "Query Match 1/1")
        self.assert_text(self.field("Title:"), "Quicker start-up")
        self.assert_text(self.field("Article Type:"), "Tip")

        desktop.click(self.button("Clear"))
        self.assert_text(self.status_line(), "Article 1/%d" % ARTICLES)
        self.assert_text(self.field("Title:"), "Better Grids")

    def test_keyword_search(self):
        dialog = self.open_query()
        search = self.field("Keyword Search:", dialog)
        desktop.click(search)
        desktop.type_text("grid")
        # Typed letters become capitals, and the text ticks its box.
        self.assert_text(search, "GRID")
        desktop.wait_for(lambda: desktop.has_state(desktop.find(dialog, role="check box", name="Keyword Search:"),
                                                   "checked"), "Keyword Search: ticked by the text")
        desktop.press("Return")
        self.program.no_window("Query Dialog")
        # Grid, grid and Grid: three articles whatever the case of their keyword.
        self.assert_text(self.status_line(), "Query Match 1/3")
        self.assert_text(self.field("Title:"), "Better Grids")
        desktop.click(self.button("Next record"))
        self.assert_text(self.status_line(), "Query Match 2/3")
        self.assert_text(self.field("Title:"), "Threads without tears")
