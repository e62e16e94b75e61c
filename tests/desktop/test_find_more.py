"""Find beyond the ranked list: a misspelt word offers the index's spelling
("Did you mean …?") as a link taken by key or mouse; the matches counted by
type and year above the list, each count a toggle that narrows the list, its
count and the main window's walk."""
import re

import desktop
from test_find import find_collection


class FindMoreTest(desktop.DesktopTest):
    def collection_directory(self):
        return find_collection()

    def open_find(self):
        desktop.press("ctrl+f")
        window = self.program.window("Find in the Articles")
        desktop.wait_for(lambda: desktop.has_state(self.field("Find:", window), "focused"), "the search box focused")
        return window

    def listed(self, window):
        results = desktop.find(window, role="list", name="Matching articles")
        return [item.name for item in desktop.find_all(results, role="list item")]

    def test_misspelt_word_offers_its_spelling(self):
        window = self.open_find()
        desktop.type_text("gridlcok")
        offer = desktop.find(window, role="label", name="Did you mean gridlock?", showing=True,
                             what="the spelling offered")
        self.assertEqual(self.listed(window), [])
        desktop.press("alt+m")
        self.assert_text(self.field("Find:", window), "gridlock")
        desktop.find(window, role="label", name="3 articles", what="the suggestion searched")
        desktop.wait_for(lambda: not desktop.is_showing(offer), "the offer gone once taken")

        # A slip in a word the index holds far more often is put right too; the mouse takes the link.
        search = self.field("Find:", window)
        desktop.click(search)
        desktop.press("ctrl+a")
        desktop.type_text("gird sorts")
        offer = desktop.find(window, role="label", name="Did you mean grid sorts?", showing=True,
                             what="the second spelling offered")
        left, top, width, height = desktop.extents(offer)
        # The link is the label's last word: click along its line until the search changes.
        for x in range(left + width - 1, left, -4):
            if desktop.text_of(search) == "grid sorts":
                break
            desktop.click_at(x, top + height // 2)
        self.assert_text(search, "grid sorts")
        desktop.find(window, role="label", name="1 article", what="the clicked suggestion searched")

    def test_type_toggle_narrows_the_list_and_the_walk(self):
        window = self.open_find()
        desktop.type_text("gridlock")
        desktop.find(window, role="label", name="3 articles", what="every match counted")
        articles = desktop.find(window, role="check box", name="Article 2", what="the type counted")
        tip = desktop.find(window, role="check box", name="Tip 1", what="the tip counted")
        self.assertFalse(desktop.has_state(articles, "checked"))
        desktop.click(tip)
        desktop.find(window, role="label", name="1 of 3 articles", what="the narrowed count")
        desktop.wait_for(lambda: len(self.listed(window)) == 1, "the tip alone listed")
        self.assertTrue(self.listed(window)[0].startswith("1. Quicker start-up;"), self.listed(window))
        desktop.press("alt+g")
        self.assert_text(desktop.find(self.main, role="label", name=re.compile(r"(Article|Find Match) \d+/\d+")),
                         "Find Match 1/1")
        self.assert_text(self.field("Title:"), "Quicker start-up")

        # Both types on: all three again, in rank order; both off: the whole result.
        desktop.click(articles)
        desktop.find(window, role="label", name="3 of 3 articles", what="both types counted")
        self.assertTrue(self.listed(window)[0].startswith("1. Threads without tears"), self.listed(window))
        desktop.click(tip)
        desktop.click(articles)
        desktop.find(window, role="label", name="3 articles", what="the whole result again")
