"""A session by keyboard alone: the navigator's keys, Tab round the main
window, Query by its access key with a type picked by keys, OK, Clear."""
import desktop

ARTICLES = 6


# Qt marks the current cell of a grid and the current tab "focused" as well,
# also while their grid or tab strip does not have the focus.
ITEM_ROLES = ("table cell", "page tab", "list item", "filler")


def focused(root):
    """(role, name) of the control that has the focus, or None."""
    for acc in desktop.descendants(root):
        if acc is not None and acc.getRoleName() not in ITEM_ROLES and desktop.has_state(acc, "focused"):
            return acc.getRoleName(), acc.name
    return None


class KeyboardTest(desktop.DesktopTest):
    def tab_until(self, root, wanted, limit=12):
        for _ in range(limit):
            desktop.press("Tab")
            now = desktop.wait_for(lambda: focused(root), "a control with the focus")
            if now == wanted:
                return
        self.fail("Tab never reached %r" % (wanted,))

    def test_keyboard_only_session(self):
        status = self.status_line()
        self.assert_text(status, "Article 1/%d" % ARTICLES)
        # The navigator's keys, from the field that has the focus.
        for keys, expected in (("ctrl+End", ARTICLES), ("alt+Left", ARTICLES - 1), ("ctrl+Page_Down", ARTICLES),
                               ("ctrl+Page_Up", ARTICLES - 1), ("alt+Right", ARTICLES), ("ctrl+Home", 1)):
            desktop.press(keys)
            self.assert_text(status, "Article %d/%d" % (expected, ARTICLES), "the status line after %s" % keys)

        # Tab goes round every control and comes back to the first.
        first = desktop.wait_for(lambda: focused(self.main), "the focus in the main window")
        seen = [first]
        for _ in range(20):
            desktop.press("Tab")
            now = desktop.wait_for(lambda: focused(self.main), "a control with the focus")
            if now == first:
                break
            seen.append(now)
        self.assertEqual(seen[0], first)
        self.assertEqual(focused(self.main), first, "Tab came back to the first control; went through %r" % seen)
        roles = [role for role, _ in seen]
        self.assertIn("table", roles, seen)  # the keyword grid lets the focus go on
        self.assertIn("page tab list", roles, seen)  # the author tabs are reached
        self.assertGreaterEqual(roles.count("text"), 8, seen)

        # Query by its access key; the type picked with the keyboard; OK is the default button.
        desktop.press("alt+q")
        dialog = self.program.window("Query Dialog")
        self.tab_until(dialog, ("combo box", "Article Type"))
        desktop.press("Down")
        desktop.wait_for(lambda: desktop.has_state(desktop.find(dialog, role="check box", name="Article Type:"),
                                                   "checked"), "Article Type: ticked by the choice")
        desktop.press("Return")
        self.program.no_window("Query Dialog")
        self.assert_text(status, "Query Match 1/3")
        self.assert_text(self.field("Article Type:"), "Article")

        desktop.press("alt+c")
        self.assert_text(status, "Article 1/%d" % ARTICLES)
