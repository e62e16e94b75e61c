"""The result list as a reference manager's user meets it: type-ahead on the
sorted column, several rows chosen and copied with Ctrl+C (read off the X
clipboard by another client), the right-click menu, and rows dragged onto
another program's window, which reads what the drop carries."""
import os
import subprocess

import desktop

LIST_TITLE = "Result List"
RIS_TYPE = "application/x-research-info-systems"
BETTER_GRIDS = "Archer, Ann. 1995. \u201cBetter Grids.\u201d The Kalmora, no. 1 (April): 4."
THREADS = "Brand, Bo, and Ann Archer. 1995. \u201cThreads without tears.\u201d The Kalmora, no. 2 (July): 6."
PRINTING = "Brand, Bo. 1995. \u201cPrinting made plain.\u201d The Kalmora, no. 3 (September): 8."


def clipboard(target="UTF8_STRING"):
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


class ResultCitationsTest(desktop.DesktopTest):
    def open_list(self):
        desktop.press("ctrl+l")
        window = self.program.window(LIST_TITLE)
        table = desktop.find(window, role="table", name="Articles")
        desktop.wait_for(lambda: desktop.has_state(window, "active"), "the list active")
        return window, table

    def cell(self, table, title):
        return desktop.find(table, role="table cell", name=title)

    def chosen(self, table, title):
        return desktop.has_state(self.cell(table, title), "selected")

    def test_type_ahead_searches_the_sorted_column(self):
        window, table = self.open_list()
        # The main window's order: the titles are searched, whatever cell is current.
        desktop.type_text("pri")
        desktop.wait_for(lambda: self.chosen(table, "Printing made plain"), "the title typed chosen")
        self.assertFalse(self.chosen(table, "Better Grids"))
        # Sorted by type, the types are searched: the one Disk row.
        desktop.click(table.queryTable().getColumnHeader(3))
        desktop.wait_equal(lambda: table.queryTable().getAccessibleAt(0, 3).name, "Article", "the list in type order")
        desktop.press("ctrl+Home")
        desktop.type_text("d")
        desktop.wait_for(lambda: self.chosen(table, "GRIDUTIL.ZIP"), "the Disk row chosen by its type")

    def test_chosen_rows_copied_with_ctrl_c(self):
        window, table = self.open_list()
        desktop.click(self.cell(table, "Better Grids"))
        desktop.click(self.cell(table, "Threads without tears"), holding="ctrl")
        desktop.click(self.cell(table, "Printing made plain"), holding="ctrl")
        desktop.wait_for(lambda: self.chosen(table, "Threads without tears"), "three rows chosen")
        desktop.press("ctrl+c")
        desktop.wait_equal(clipboard, "\n".join([BETTER_GRIDS, THREADS, PRINTING]), "the three references copied")
        ris = clipboard(RIS_TYPE)
        self.assertEqual(ris.count("TY  - MGZN\n"), 3, ris)
        self.assertIn("AU  - Brand, Bo\nAU  - Archer, Ann\nTI  - Threads without tears\n", ris)
        self.assertEqual(clipboard("text/x-bibtex").count("@article{"), 3)
        self.assert_text(desktop.find(window, role="label", name="3 citations copied"), "3 citations copied")

        # Ctrl+A chooses every row; Shift+Up leaves the last out.
        desktop.press("ctrl+a")
        desktop.press("ctrl+c")
        desktop.wait_equal(lambda: (clipboard() or "").count("\n") + 1, 6, "all six references copied")
        self.assert_text(desktop.find(window, role="label", name="6 citations copied"), "6 citations copied")

    def test_right_click_menu_on_a_row(self):
        window, table = self.open_list()
        status = self.status_line()
        desktop.click(self.cell(table, "Threads without tears"), button=3)
        desktop.click(self.program.menu_item("Copy citation"))
        desktop.wait_equal(clipboard, THREADS, "the clicked row's reference copied")

        desktop.click(self.cell(table, "Printing made plain"), button=3)
        desktop.click(self.program.menu_item("Go To"))
        self.assert_text(status, "Article 6/6")

        desktop.click(self.cell(table, "Better Grids"), button=3)
        desktop.click(self.program.menu_item("View"))
        log = desktop.wait_for(lambda: read_file(os.path.join(self.out_dir, "reader.log")), "the reader started")
        self.assertTrue(log.strip().endswith("0001.PDF"), log)
        self.assert_text(status, "Article 1/6")

    def start_drop_target(self, directory):
        env = dict(desktop.session().env)
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        proc = subprocess.Popen([os.path.join(desktop.BUILD_DIR, "vantry-drop-target"), directory], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(desktop.stop_process, proc)
        registry = desktop.atspi().Registry.getDesktop(0)
        app = desktop.wait_for(lambda: next((a for a in registry if a is not None and a.get_process_id() == proc.pid),
                                            None), "the drop target on the accessibility bus")
        return desktop.find(app, role="label", name="Drop here")

    def test_rows_dragged_onto_another_program(self):
        window, table = self.open_list()
        desktop.click(self.cell(table, "Better Grids"))
        desktop.click(self.cell(table, "Threads without tears"), holding="ctrl")
        drops = os.path.join(self.out_dir, "drops")
        os.makedirs(drops)
        target = self.start_drop_target(drops)
        tx, ty, tw, th = desktop.wait_for(lambda: (lambda e: e if e[2] > 0 else None)(desktop.extents(target)),
                                          "the drop target on the screen")
        desktop.wait_for(lambda: self.chosen(table, "Better Grids") and self.chosen(table, "Threads without tears"),
                         "two rows chosen")
        # Pressed on the row's other end: at the point just clicked, the press would be a double click.
        x, y, w, h = desktop.extents(table.queryTable().getAccessibleAt(3, 0))
        desktop.run_tool(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "mousedown", "1",
                          "mousemove", str(x + w // 2 + 30), str(y + h // 2 + 5)])
        # Moved on into the target until it hears of the drag, then let go there.
        step = [0]

        def entered():
            step[0] += 1
            desktop.run_tool(["xdotool", "mousemove", str(tx + tw // 2 + step[0] % 7), str(ty + th // 2)])
            return os.path.exists(os.path.join(drops, "entered"))
        desktop.wait_for(entered, "the drag over the drop target")
        desktop.run_tool(["xdotool", "mouseup", "1"])
        formats = desktop.wait_for(lambda: read_file(os.path.join(drops, "dropped")), "the drop").split("\n")
        for wanted in (RIS_TYPE, "text/x-bibtex", "text/plain", "text/uri-list"):
            self.assertIn(wanted, formats)
        self.assertEqual(read_file(os.path.join(drops, "text_plain")), "\n".join([BETTER_GRIDS, THREADS]))
        ris = read_file(os.path.join(drops, RIS_TYPE.replace("/", "_")))
        self.assertEqual(ris.count("TY  - MGZN\n"), 2, ris)
        # The PDFs as files, for a file manager.
        uris = read_file(os.path.join(drops, "text_uri-list")).split()
        self.assertEqual([u.rsplit("/", 1)[-1] for u in uris], ["0001.PDF", "0004.PDF"], uris)
        self.assertTrue(all(u.startswith("file:///") for u in uris), uris)
