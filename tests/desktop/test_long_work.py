"""Work that takes a while on a large collection: sorting the result list and
exporting every citation show a progress dialog over the window, and Esc on it
stops the work, leaving the list in the order it had and no file written. The
harness slows each progress report (desktop.PROGRESS_DELAY_MS), so the work
takes long on any machine: tens of seconds, stopped by Esc."""
import csv
import glob
import os
import random
import shutil
import subprocess

import desktop

ARTICLES = 60000
WORDS = "grid print sort filter disk tip review clinic menu window query report font table index".split()
_large = None


def large_collection():
    """A copy of the fixture collection whose articles are many, built once per run
    with the collection tool: titles in no order, the fixture's two authors."""
    global _large
    if _large:
        return _large

    def rebuild(target):
        source = os.path.join(target, "large-tables")
        os.makedirs(source)
        articles = os.path.join(source, "articles.csv")
        rng = random.Random(22)
        with open(articles, "w", newline="", encoding="utf-8") as f:
            out = csv.writer(f)
            out.writerow(["Article ID", "Article Type", "Directory", "Title", "Author 1", "Author 2", "Author 3",
                          "Issue #", "Page Number", "Summary"])
            for n in range(1, ARTICLES + 1):
                title = " ".join(rng.choice(WORDS) for _ in range(3)).capitalize()
                out.writerow([n, rng.choice(("Article", "Tip", "Review")), "", "%s %d" % (title, n),
                              1 + rng.randrange(2), 0, 0, 1 + n // 1000, 1 + n % 90, ""])
        built = os.path.join(source, "built")
        subprocess.run([os.path.join(desktop.BUILD_DIR, "vantry-collection"), "build", "--articles", articles,
                        "--authors", os.path.join(desktop.FIXTURE_SOURCE, "authors.csv"),
                        "--keywords", os.path.join(desktop.FIXTURE_SOURCE, "keywords.csv"), built],
                       check=True, capture_output=True, timeout=120)
        for table in glob.glob(os.path.join(built, "*.DB")):
            shutil.move(table, os.path.join(target, os.path.basename(table)))
        shutil.rmtree(source)

    _large = desktop.collection_copy(os.path.join(desktop.OUTPUT_DIR, "large-collection"), rebuild)
    return _large


def outside_tables(root):
    """The accessibles below root, not looking into a table: one of many rows has
    millions of cells on the bus."""
    return desktop.descendants(root, inside=lambda acc: acc.getRoleName() != "table")


def find_outside_tables(root, role, name):
    def probe():
        for acc in outside_tables(root):
            try:
                if acc.getRoleName() == role and desktop._matches(acc.name, name):
                    return acc
            except Exception:  # noqa: BLE001 - gone while walking
                continue
        return None
    return desktop.wait_for(probe, "%s %r" % (role, name))


class LongWorkTest(desktop.DesktopTest):
    def collection_directory(self):
        return large_collection()

    def first_titles(self, table):
        grid = table.queryTable()
        return [grid.getAccessibleAt(row, 4).name for row in range(min(grid.nRows, 5))]

    def stop_with_escape(self, name):
        """Waits for the progress dialog, checks it is the active window, presses Esc."""
        progress = self.program.window(name, role="dialog")
        desktop.wait_for(lambda: desktop.has_state(progress, "active"), "the progress dialog active")
        desktop.find(progress, role="push button", name="Cancel")
        desktop.press("Escape")
        self.program.no_window(name)

    def test_sort_stopped_with_escape_keeps_the_order(self):
        desktop.press("ctrl+l")
        window = self.program.window("Result List")
        table = find_outside_tables(window, "table", "Articles")
        find_outside_tables(window, "label", "%d articles" % ARTICLES)
        before = desktop.wait_for(lambda: self.first_titles(table) or None, "the first titles")
        # The main window's order: issue, then page; article 90 is issue 1, page 1.
        self.assertTrue(before[0].endswith(" 90"), before)

        desktop.click(table.queryTable().getColumnHeader(5))  # Authors
        self.stop_with_escape("Sorting the list")
        # The sort has returned once its window takes input again.
        desktop.wait_for(lambda: desktop.has_state(window, "active"), "the list active again")
        self.assertEqual(self.first_titles(table), before)

    def test_export_stopped_with_escape_writes_nothing(self):
        target = os.path.join(self.out_dir, "all.ris")
        desktop.click(self.button("Help and About information for Vantry"))
        desktop.click(self.program.menu_item("Export whole list…"))
        dialog = self.program.window("Export", role="dialog")
        desktop.wait_for(lambda: desktop.has_state(dialog, "active"), "the file dialog active")
        files = sorted(os.listdir(self.out_dir))
        desktop.press("ctrl+a")
        desktop.type_text(target)
        desktop.press("Return")
        self.stop_with_escape("Exporting citations")
        # The export has returned once the main window takes input again:
        # neither the file nor a part of it beside it.
        desktop.wait_for(lambda: desktop.has_state(self.main, "active"), "the main window active again")
        self.assertEqual(sorted(os.listdir(self.out_dir)), files)
