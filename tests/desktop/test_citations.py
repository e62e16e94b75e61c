"""Citations from the main window's menu: Copy citation onto the X clipboard,
read back by another program as a word processor or a reference manager reads
it, and Export… of the whole list through the file dialog."""
import os
import re
import subprocess

import desktop

RIS_TYPE = "application/x-research-info-systems"
FIRST_REFERENCE = "Archer, Ann. 1995. \u201cBetter Grids.\u201d The Kalmora, no. 1 (April): 4."


def clipboard(target="UTF8_STRING"):
    """The clipboard's content of one type, as another client asks for it; None while it has none."""
    try:
        return desktop.run_tool(["xclip", "-selection", "clipboard", "-out", "-target", target], timeout=5)
    except subprocess.CalledProcessError:
        return None


def read_file(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


class CitationsTest(desktop.DesktopTest):
    def open_menu(self):
        # On a label: the edits have their own menu of Copy and Select All.
        desktop.click(desktop.find(self.main, role="label", name="Article Type:"), button=3)

    def test_copy_citation_from_the_right_click_menu(self):
        self.open_menu()
        desktop.click(self.program.menu_item("Copy citation"))
        desktop.wait_equal(clipboard, FIRST_REFERENCE, "the reference line on the clipboard")
        ris = clipboard(RIS_TYPE)
        self.assertTrue(ris.startswith("TY  - MGZN\nAU  - Archer, Ann\nTI  - Better Grids\n"), ris)
        self.assertIn("\nID  - kalmora1995-001\nER  - ", ris)

    def test_copy_citation_follows_the_current_article(self):
        desktop.click(self.button("Next record"))
        self.assert_text(self.status_line(), "Article 2/6")
        self.open_menu()
        desktop.click(self.program.menu_item("Copy citation"))
        desktop.wait_equal(clipboard, "Brand, Bo. 1995. \u201cQuicker start-up.\u201d The Kalmora, no. 1 (April): 20.",
                           "the second article's reference on the clipboard")

    def choose_export_file(self, path):
        """Export… from the "?" button, the file's path typed into the dialog, Return."""
        desktop.click(self.button("Help and About information for Vantry"))
        desktop.click(self.program.menu_item("Export whole list…"))
        dialog = self.program.window("Export", role="dialog")
        desktop.wait_for(lambda: desktop.has_state(dialog, "active"), "the file dialog active")
        # The file name box has the focus and the suggested name selected.
        desktop.press("ctrl+a")
        desktop.type_text(path)
        desktop.press("Return")
        return dialog

    def test_export_as_bibtex_through_the_file_dialog(self):
        target = os.path.join(self.out_dir, "found.bib")
        self.choose_export_file(target)
        self.answer_box("Information", "6 citations written to %s." % target, "OK")
        self.program.no_window("Export")
        text = desktop.wait_for(lambda: read_file(target), "the exported file")
        self.assertEqual(text.count("@article{"), 6, text)
        self.assertTrue(text.startswith("@article{kalmora1995-001,\n  author = {Ann Archer},\n"
                                        "  title = {Better Grids},\n"), text)

    def test_export_replaces_a_file_only_when_the_user_agrees(self):
        target = os.path.join(self.out_dir, "earlier.ris")
        with open(target, "w", encoding="utf-8") as f:
            f.write("an earlier list\n")
        self.choose_export_file(target)
        self.answer_box("Export", re.compile(r".*already exists.*", re.S), "No")
        desktop.press("Escape")
        self.program.no_window("Export")
        self.assertEqual(read_file(target), "an earlier list\n", "the file kept when the user said No")

        self.choose_export_file(target)
        self.answer_box("Export", re.compile(r".*already exists.*", re.S), "Yes")
        self.answer_box("Information", "6 citations written to %s." % target, "OK")
        self.program.no_window("Export")
        text = desktop.wait_for(lambda: (lambda t: t if t and t.startswith("TY  - ") else None)(read_file(target)),
                                "the file replaced by the export")
        self.assertEqual(text.count("TY  - MGZN\n"), 6, text)
        self.assertNotIn("earlier", text)

    def test_a_failed_export_shows_its_error_on_top(self):
        target = os.path.join(self.out_dir, "missing", "list.ris")
        self.choose_export_file(target)
        self.program.no_window("Export")
        cannot = re.compile(r"Cannot write .*", re.S)
        box = desktop.wait_for(lambda: next((w for w in self.program.windows() if w.name == "Error"
                                             and desktop.find_all(w, role="label", name=cannot)), None),
                               "the error box")
        said = desktop.find(box, role="label", name=cannot).name
        self.assertTrue(said.startswith("Cannot write %s: " % target), said)
        desktop.wait_for(lambda: desktop.has_state(box, "active"), "the error box active")
        self.assertFalse(any(w.name == "Export" for w in self.program.windows()), "no progress over the box")
        desktop.click(desktop.find(box, role="push button", name="OK"))
        desktop.wait_for(lambda: desktop.has_state(self.main, "active"), "the main window active again")
        self.assertFalse(os.path.exists(os.path.dirname(target)))

    def test_copy_citation_is_confirmed_on_the_status_line(self):
        status = self.status_line()
        desktop.press("ctrl+shift+c")
        desktop.wait_equal(clipboard, FIRST_REFERENCE, "the reference line on the clipboard")
        self.assert_text(status, "Citation copied")
        desktop.click(self.button("Next record"))
        self.assert_text(status, "Article 2/6")
