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


class QueryDialogGeometryTest(desktop.DesktopTest):
    """The collapsed dialog is 210 pixels high with its frame at every showing,
    the first included, and opens centred on the screen."""

    def test_same_height_and_centred_at_every_showing(self):
        screen = desktop.screen_size()
        for showing in ("first", "second"):
            with self.subTest(showing=showing):
                desktop.click(self.button("Query"))
                dialog = self.program.window("Query Dialog")

                def centred_and_collapsed():
                    x, y, w, h = desktop.window_frame("Query Dialog")
                    centre = (x + w / 2, y + h / 2)
                    return (h == 210 and abs(centre[0] - screen[0] / 2) <= 1 and abs(centre[1] - screen[1] / 2) <= 1
                            and (x, y, w, h))
                try:
                    frame = desktop.wait_for(centred_and_collapsed, "the dialog 210 high and centred")
                except desktop.Timeout as e:
                    raise AssertionError("%s showing: frame %r on %r: %s"
                                         % (showing, desktop.window_frame("Query Dialog"), screen, e))
                # Once it has the focus, a late move or refit would show here.
                desktop.wait_for(lambda: desktop.has_state(dialog, "active"), "the dialog active")
                self.assertEqual(desktop.window_frame("Query Dialog"), frame, "the dialog where it opened")
                desktop.press("Escape")
                self.program.no_window("Query Dialog")


class DropDownValuesTest(desktop.DesktopTest):
    """A screen reader learns each drop-down's value without opening it: the
    box keeps its label as its name, reads its value as its text, and tells the
    bus when the value changes."""

    def test_values_read_and_announced_with_their_names(self):
        pyatspi = desktop.atspi()
        announced = []

        def seen(event):
            try:
                announced.append((event.source.name, event.any_data))
            except Exception:  # noqa: BLE001 - gone already
                pass
        pyatspi.Registry.registerEventListener(seen, "object:text-changed:insert")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, seen, "object:text-changed:insert")

        desktop.click(self.button("Query"))
        dialog = self.program.window("Query Dialog")
        for name, value in (("Article Type", "Tip"), ("Author Name", "Bo Brand"), ("Keyword Select", "Printing")):
            with self.subTest(box=name):
                box = desktop.find(dialog, role="combo box", name=name)
                self.assertEqual(desktop.text_of(box), "", "%s before a choice" % name)
                desktop.click(box)
                desktop.click(desktop.find(box, role="list item", name=value, showing=True))
                desktop.wait_equal(lambda: desktop.text_of(box), value, "the value %s reads" % name)
                self.assertEqual(box.name, name)
                desktop.wait_for(lambda: (name, value) in announced, "%r announced for %s" % (value, name))
