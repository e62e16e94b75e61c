"""Start-up and the navigator: the status line and which buttons are enabled."""
import desktop

ARTICLES = 6


class NavigationTest(desktop.DesktopTest):
    def navigator_enabled(self):
        return {name: desktop.is_enabled(self.button(name + " record")) for name in ("First", "Prior", "Next", "Last")}

    def test_startup_shows_the_first_article(self):
        self.assert_text(self.status_line(), "Article 1/%d" % ARTICLES)
        self.assert_text(self.field("Title:"), "Better Grids")
        self.assert_text(self.field("Article Type:"), "Article")
        self.assert_text(self.field("Issue #"), "1")
        desktop.wait_equal(self.navigator_enabled, {"First": False, "Prior": False, "Next": True, "Last": True},
                           "the navigator at the first article")

    def test_last_prior_next(self):
        status = self.status_line()
        title = self.field("Title:")
        desktop.click(self.button("Last record"))
        self.assert_text(status, "Article %d/%d" % (ARTICLES, ARTICLES))
        self.assert_text(title, "Printing made plain")
        desktop.wait_equal(self.navigator_enabled, {"First": True, "Prior": True, "Next": False, "Last": False},
                           "the navigator at the last article")

        desktop.click(self.button("Prior record"))
        self.assert_text(status, "Article %d/%d" % (ARTICLES - 1, ARTICLES))
        self.assert_text(title, "GRIDUTIL.ZIP")
        self.assert_text(self.field("File Size (KB):"), "120")
        desktop.wait_equal(self.navigator_enabled, {"First": True, "Prior": True, "Next": True, "Last": True},
                           "the navigator between first and last")

        desktop.click(self.button("Next record"))
        self.assert_text(status, "Article %d/%d" % (ARTICLES, ARTICLES))
        # Next on the last article stays there and then disables Next and Last.
        desktop.click(self.button("Next record"))
        self.assert_text(status, "Article %d/%d" % (ARTICLES, ARTICLES))
        desktop.wait_equal(self.navigator_enabled, {"First": True, "Prior": True, "Next": False, "Last": False},
                           "the navigator after Next on the last article")

        desktop.click(self.button("First record"))
        self.assert_text(status, "Article 1/%d" % ARTICLES)
        self.assert_text(title, "Better Grids")
