"""Similar articles: from the main window's article (Ctrl+Shift+F or Find
Similar Articles in its menu), Find lists the articles most like it, ranked,
each with the words it shares; the article itself and articles sharing
nothing are not listed."""
import os
import re
import shutil
import subprocess

import desktop
from test_find import find_collection, write_pdf

# Article 1 and the tip of issue 1 speak of sorting and printing grids; article 4 of threads.
DOCUMENTS = {
    "0001.PDF": ["Grids that sort columns and print rows.", "A sorted grid prints its columns wide."],
    "T001.PDF": ["Sort the grid columns before you print the grid rows."],
    "0004.PDF": ["Threads and locks: a thread waits on a lock.", "A deadlock stops every thread."],
}
_similar = None


def similar_collection():
    global _similar
    if _similar:
        return _similar
    target = os.path.join(desktop.OUTPUT_DIR, "collection-similar")
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(find_collection(), target, symlinks=True)
    desktop.write_settings(target, os.path.join(target, "reader.sh"), os.path.join(target, "PDF"),
                           os.path.join(target, "DISKS"))
    for name, lines in DOCUMENTS.items():
        write_pdf(os.path.join(target, "PDF", name), lines)
    # Status 1 says of the fixture's stand-in PDFs that they hold no text; the index is written.
    subprocess.run([os.path.join(desktop.BUILD_DIR, "vantry-collection"), "text", target],
                   capture_output=True, timeout=60)
    _similar = target
    return target


class SimilarTest(desktop.DesktopTest):
    def collection_directory(self):
        return similar_collection()

    def listed(self, window):
        results = desktop.find(window, role="list", name="Matching articles")
        return [item.name for item in desktop.find_all(results, role="list item")]

    def check_like_better_grids(self):
        window = self.program.window("Find in the Articles")
        self.assert_text(self.field("Find:", window), "like:1")
        desktop.find(window, role="label", name=re.compile(r"\d+ articles?"), what="the similar articles counted")
        desktop.wait_for(lambda: "shares" in (self.listed(window) or [""])[0], "the shared words shown")
        listed = self.listed(window)
        first = listed[0]
        self.assertTrue(first.startswith("1. Quicker start-up;"), first)
        self.assertFalse([name for name in listed if "Better Grids" in name], listed)
        shared = re.search(r"shares ([^:]*):", first).group(1).split(", ")
        self.assertTrue({"grid", "columns", "rows"} <= set(shared), shared)
        return window

    def test_similar_by_key(self):
        self.assert_text(self.field("Title:"), "Better Grids")
        desktop.press("ctrl+shift+f")
        window = self.check_like_better_grids()
        # Go To walks the similar articles as it walks any matches.
        desktop.press("alt+g")
        self.assert_text(self.field("Title:"), "Quicker start-up")
        desktop.find(self.main, role="label", name=re.compile(r"Find Match 1/\d+"), what="the walk of the similar articles")

    def test_similar_from_the_menu(self):
        desktop.press("alt+h")
        desktop.click(self.program.menu_item("Find Similar Articles"))
        self.check_like_better_grids()
