"""The page of the match: Find's rows say on which pages the words are and
how often; View at Page (Alt+V) starts the reader at the best page in the
form of each reader that takes one (with the word where it takes one), the
document alone for any other reader; the main window's View is unchanged.
The stand-in readers, named as the real ones, record their arguments."""
import os
import re
import shutil
import subprocess

import desktop
from test_find import _pdf_string, find_collection, write_pdf_objects

# The best match's document: "gridlock" once on page 2, three times on page 3.
PAGES = [["Threads without tears: an introduction."],
         ["Locks and a gridlock."],
         ["Gridlock, gridlock and more gridlock at the end."]]
END = "-- end of the call"
# Each reader's form for page 3 of the document, the search word "gridlock".
FORMS = {
    "mupdf": ["{doc}", "3"],
    "evince": ["--page-index=3", "--find=gridlock", "{doc}"],
    "okular": ["-p", "3", "--find=gridlock", "{doc}"],
    "zathura": ["-P", "3", "{doc}"],
    "acroread": ["{doc}"],
}
_paged = None


def write_pages_pdf(path, pages):
    """A PDF of one page for each list of lines, in a standard font."""
    count = len(pages)
    kids = " ".join("%d 0 R" % (4 + 2 * i) for i in range(count))
    objects = ["<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, count),
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    for i, lines in enumerate(pages):
        content = "BT /F1 12 Tf 72 720 Td 16 TL " + " ".join(_pdf_string(line) + " '" for line in lines) + " ET"
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents %d 0 R >>" % (5 + 2 * i))
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    write_pdf_objects(path, objects)


def paged_collection():
    """The Find collection with a document of three pages and stand-in readers."""
    global _paged
    if _paged:
        return _paged

    def change(target):
        desktop.write_settings(target, os.path.join(target, "reader.sh"), os.path.join(target, "PDF"),
                               os.path.join(target, "DISKS"))
        write_pages_pdf(os.path.join(target, "PDF", "0004.PDF"), PAGES)
        readers = os.path.join(target, "readers")
        os.makedirs(readers)
        for name in FORMS:
            script = os.path.join(readers, name)
            with open(script, "w") as f:
                f.write('#!/bin/sh\nprintf "%%s\\n" "$@" "%s" >> "$VANTRY_DESKTOP_READER_LOG"\n' % END)
            os.chmod(script, 0o755)
        # Status 1 says of the fixture's stand-in PDFs that they hold no text; the index is written.
        subprocess.run([os.path.join(desktop.BUILD_DIR, "vantry-collection"), "text", target],
                       capture_output=True, timeout=60)

    target = os.path.join(desktop.OUTPUT_DIR, "collection-with-pages")
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(find_collection(), target, symlinks=True)
    change(target)
    _paged = target
    return _paged


class PagedFind(desktop.DesktopTest):
    reader = "acroread"

    def collection_directory(self):
        target = paged_collection()
        desktop.write_settings(target, os.path.join(target, "readers", self.reader), os.path.join(target, "PDF"),
                               os.path.join(target, "DISKS"))
        return target

    def document(self):
        return os.path.join(paged_collection(), "PDF", "0004.PDF")

    def calls(self):
        """Each start of the reader: its arguments."""
        try:
            with open(os.path.join(self.out_dir, "reader.log")) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        calls, call = [], []
        for line in lines:
            if line == END:
                calls.append(call)
                call = []
            else:
                call.append(line)
        return calls

    def find_gridlock(self):
        desktop.press("ctrl+f")
        window = self.program.window("Find in the Articles")
        desktop.wait_for(lambda: desktop.has_state(self.field("Find:", window), "focused"), "the search box focused")
        desktop.type_text("gridlock ")
        results = desktop.find(window, role="list", name="Matching articles")
        desktop.wait_for(lambda: len(desktop.find_all(results, role="list item")) == 3, "three matches listed")
        return window, results

    def expected(self):
        return [argument.format(doc=self.document()) for argument in FORMS[self.reader]]

    def test_view_at_page(self):
        window, results = self.find_gridlock()
        first = desktop.find(results, role="list item", name=re.compile(r"1\. Threads without tears;.*"))
        desktop.wait_for(lambda: "pp. 2, 3 · 4 hits" in first.name, "the pages and hits of the best match")
        one_page = desktop.find_all(results, role="list item")[1]
        self.assertIn("p. 1 · 1 hit", one_page.name)
        desktop.press("Down")
        desktop.press("Home")
        desktop.press("alt+v")
        desktop.wait_equal(self.calls, [self.expected()], "the reader started at the best page")

        # Go To, then View in the main window: the document alone, as always.
        desktop.press("Return")
        self.assert_text(self.field("Title:"), "Threads without tears")
        desktop.click(self.button("View"))
        desktop.wait_equal(self.calls, [self.expected(), [self.document()]], "View as always")


for _reader in FORMS:
    if _reader != PagedFind.reader:
        globals()["PagedFind_" + _reader] = type("PagedFind_" + _reader, (PagedFind,), {"reader": _reader})
