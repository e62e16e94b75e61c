"""Find in the articles' text: Ctrl+F, ranked results and their count as the
words are typed, Return moves the main window to the best match, Next walks
the matches in rank order, Clear brings back all articles.

The scenario runs on a copy of the fixture collection whose documents hold
text (small PDFs written here) and which has its text index, made by the
collection tool as a collection maker makes it."""
import os
import re
import shutil
import subprocess

import desktop

ARTICLES = 6
# Document, text: "gridlock" often in a short text ranks first, once in a longer one last.
DOCUMENTS = {
    "0004.PDF": ["Threads without tears: gridlock, gridlock and more gridlock.",
                 "A worked example that never blocks."],
    "T001.PDF": ["Quicker start-up: a gridlock at start-up is a slow disk.", "Cache the settings."],
    "0001.PDF": ["Better Grids: a grid that sorts, filters and prints.", "Columns, rows and cells.",
                 "Sorting by two columns at once.", "Printing a wide grid on narrow paper.",
                 "One word about gridlock at the end."],
}
_find_collection = None


def _pdf_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def write_pdf(path, lines):
    """A one-page PDF showing the lines in a standard font."""
    content = "BT /F1 12 Tf 72 720 Td 16 TL " + " ".join(_pdf_string(line) + " '" for line in lines) + " ET"
    objects = ["<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
               "/Contents 5 0 R >>",
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
               "<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)]
    write_pdf_objects(path, objects)


def write_pdf_objects(path, objects):
    """A PDF file of the numbered objects, with its cross-reference table."""
    out = b"%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body.encode("latin-1"))
    table = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, table)
    with open(path, "wb") as f:
        f.write(out)


def find_collection():
    """The fixture collection copied, its documents given text, its text index built."""
    global _find_collection
    if _find_collection:
        return _find_collection
    source = desktop.collection()
    target = os.path.join(desktop.OUTPUT_DIR, "collection-with-text")
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(source, target, symlinks=True)
    for name, lines in DOCUMENTS.items():
        write_pdf(os.path.join(target, "PDF", name), lines)
    settings = os.path.join(target, "vantrycd.ini")
    with open(settings) as f:
        text = f.read().replace(source + "/", target + "/")
    with open(settings, "w") as f:
        f.write(text)
    # The fixture's other documents are stand-ins that no PDF reader reads: text names
    # them and exits 1, and the index of the documents above is written all the same.
    run = subprocess.run([os.path.join(desktop.BUILD_DIR, "vantry-collection"), "text", target],
                         capture_output=True, timeout=60)
    if run.returncode not in (0, 1) or not os.path.exists(os.path.join(target, "TEXT.XDB")):
        raise RuntimeError("vantry-collection text failed: " + run.stderr.decode(errors="replace"))
    _find_collection = target
    return target


MANY = 160  # more matches than the Find window's first page of 50
_many_collection = None


def many_collection():
    """A collection of its own: MANY articles, each a PDF saying "gridlock"."""
    global _many_collection
    if _many_collection:
        return _many_collection
    target = os.path.join(desktop.OUTPUT_DIR, "collection-many-matches")
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(os.path.join(target, "PDF"))
    articles = os.path.join(target, "articles.csv")
    with open(articles, "w") as f:
        f.write("Article ID,Article Type,Directory,Title,Author 1,Author 2,Author 3,Issue #,Page Number,Summary\n")
        for n in range(1, MANY + 1):
            f.write("%d,Article,,Piece %d,1,0,0,1,%d,A piece.\n" % (n, n, n))
            write_pdf(os.path.join(target, "PDF", "%04d.PDF" % n), ["A gridlock in piece %d." % n])
    authors = os.path.join(target, "authors.csv")
    with open(authors, "w") as f:
        f.write("AUTHOR ID,NAME,Bio & E-mail address\n1,Ann Archer,Ann writes.\n")
    keywords = os.path.join(target, "keywords.csv")
    with open(keywords, "w") as f:
        f.write("Article ID,Keyword\n1,Locks\n")
    tool = os.path.join(desktop.BUILD_DIR, "vantry-collection")
    subprocess.run([tool, "build", "--articles", articles, "--authors", authors, "--keywords", keywords, target],
                   check=True, capture_output=True, timeout=60)
    source = desktop.collection()
    os.link(os.path.join(source, "vantry"), os.path.join(target, "vantry"))
    desktop.write_settings(target, os.path.join(source, "reader.sh"), os.path.join(target, "PDF"),
                           os.path.join(source, "DISKS"))
    subprocess.run([tool, "text", target], check=True, capture_output=True, timeout=120)
    _many_collection = target
    return target


class FindTest(desktop.DesktopTest):
    def collection_directory(self):
        return find_collection()

    def find_status(self):
        return desktop.find(self.main, role="label", name=re.compile(r"(Article|Find Match) \d+/\d+"),
                            what="the status line")

    def test_find_walk_and_clear(self):
        desktop.press("ctrl+f")
        window = self.program.window("Find in the Articles")
        search = self.field("Find:", window)
        desktop.wait_for(lambda: desktop.has_state(search, "focused"), "the search box focused")
        desktop.type_text("GRIDLOCK")

        results = desktop.find(window, role="list", name="Matching articles")
        desktop.wait_for(lambda: len(desktop.find_all(results, role="list item")) == 3, "three matches listed")
        desktop.find(window, role="label", name="3 articles", what="the count of matches")
        listed = [item.name for item in desktop.find_all(results, role="list item")]
        # Best first: the short text that says it three times, the long one that says it once last.
        self.assertTrue(listed[0].startswith("1. Threads without tears"), listed)
        self.assertTrue(listed[1].startswith("2. Quicker start-up"), listed)
        self.assertTrue(listed[2].startswith("3. Better Grids"), listed)
        self.assertIn("gridlock", listed[0])

        desktop.press("Return")
        self.assert_text(self.find_status(), "Find Match 1/3")
        self.assert_text(self.field("Title:"), "Threads without tears")
        desktop.click(self.button("Next record"))
        self.assert_text(self.find_status(), "Find Match 2/3")
        self.assert_text(self.field("Title:"), "Quicker start-up")
        desktop.click(self.button("Next record"))
        self.assert_text(self.find_status(), "Find Match 3/3")
        self.assert_text(self.field("Title:"), "Better Grids")

        desktop.click(self.button("Clear"))
        self.assert_text(self.find_status(), "Article 1/%d" % ARTICLES)
        self.assert_text(self.field("Title:"), "Better Grids")

    def test_list_follows_the_main_window(self):
        desktop.press("ctrl+f")
        window = self.program.window("Find in the Articles")
        desktop.wait_for(lambda: desktop.has_state(self.field("Find:", window), "focused"), "the search box focused")
        desktop.type_text("GRIDLOCK")
        results = desktop.find(window, role="list", name="Matching articles")
        desktop.wait_for(lambda: len(desktop.find_all(results, role="list item")) == 3, "three matches listed")
        desktop.press("Return")
        self.assert_text(self.find_status(), "Find Match 1/3")

        def current_row():
            chosen = [item.name for item in desktop.find_all(results, role="list item")
                      if desktop.has_state(item, "selected")]
            return chosen[0].split(".")[0] if len(chosen) == 1 else chosen
        # Moved in the main window, the list's current row is the main window's match.
        for button, status, row in (("Next record", "Find Match 2/3", "2"), ("Last record", "Find Match 3/3", "3"),
                                    ("First record", "Find Match 1/3", "1")):
            desktop.click(self.button(button))
            self.assert_text(self.find_status(), status)
            desktop.wait_equal(current_row, row, "the Find list's current row after %s" % button)

    def test_words_nowhere_say_so(self):
        desktop.press("ctrl+f")
        window = self.program.window("Find in the Articles")
        desktop.wait_for(lambda: desktop.has_state(self.field("Find:", window), "focused"), "the search box focused")
        desktop.type_text('gridlock "no such words" title:(x')
        desktop.find(window, role="label", name="No article holds all these words.", what="the empty result said")
        self.assertEqual(desktop.find_all(desktop.find(window, role="list", name="Matching articles"),
                                          role="list item"), [])

    def test_clear_button_named(self):
        desktop.press("ctrl+f")
        window = self.program.window("Find in the Articles")
        search = self.field("Find:", window)
        desktop.wait_for(lambda: desktop.has_state(search, "focused"), "the search box focused")
        desktop.type_text("grid")
        self.assert_text(search, "grid")
        clear = desktop.find(window, role="push button", name="Clear the search", showing=True)
        desktop.click(clear)
        self.assert_text(search, "")

    def open_find(self):
        desktop.press("ctrl+f")
        window = self.program.window("Find in the Articles")
        search = self.field("Find:", window)
        desktop.wait_for(lambda: desktop.has_state(search, "focused"), "the search box focused")
        return window, search

    def test_return_right_after_the_last_letter_goes_there(self):
        """Return typed at once after the word is carried out once the matches are there."""
        self.open_find()
        desktop.run_tool(["xdotool", "type", "--delay", "15", "gridlock"])
        desktop.press("Return")
        self.assert_text(self.find_status(), "Find Match 1/3")
        self.assert_text(self.field("Title:"), "Threads without tears")

    def test_go_to_walks_the_listed_matches_without_searching_again(self):
        """Go To hands the main window the list the Find window shows: with the
        index gone from the disc meanwhile, it still walks those matches."""
        window, search = self.open_find()
        desktop.type_text("gridlock")
        desktop.find(window, role="label", name="3 articles", what="the count of matches")
        index = os.path.join(self.collection_directory(), "TEXT.XDB")
        moved = index + ".moved"
        os.rename(index, moved)
        self.addCleanup(os.rename, moved, index)
        desktop.click(self.button("Go To", window))
        self.assert_text(self.find_status(), "Find Match 1/3")
        desktop.click(self.button("Next record"))
        self.assert_text(self.find_status(), "Find Match 2/3")
        self.assert_text(self.field("Title:"), "Quicker start-up")

    def test_a_refused_search_is_said_and_the_next_one_runs(self):
        window, search = self.open_find()
        desktop.type_text("gridlock AND (")
        desktop.find(window, role="label", name=re.compile(r"Find cannot read this search.*"),
                     what="the refusal said in the window")
        self.assertTrue(desktop.is_enabled(search))
        desktop.type_text("threads)")
        desktop.find(window, role="label", name="1 article", what="the corrected search's count")

    def test_a_pasted_flood_is_refused_and_exit_ends_at_once(self):
        """10,000 pasted words: one sentence with the bound, the next word searched, Exit ends the program."""
        window, search = self.open_find()
        flood = subprocess.Popen(["xclip", "-selection", "clipboard", "-in", "-loops", "1"], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=desktop.session().env)
        flood.communicate(("gridlock " * 10000).encode(), timeout=10)
        desktop.press("ctrl+v")
        desktop.find(window, role="label", name=re.compile(r"This search is too long: Find takes up to 3000 words.*"),
                     what="the bound said", timeout=15)
        desktop.press("ctrl+a")
        desktop.type_text("threads")
        desktop.find(window, role="label", name="1 article", what="the next search's count")
        desktop.press("Escape")
        self.program.no_window("Find in the Articles")
        desktop.click(self.button("Exit"))
        desktop.wait_for(lambda: not self.program.running(), "the program ended")


class ManyMatchesTest(desktop.DesktopTest):
    def collection_directory(self):
        return many_collection()

    def test_end_reaches_the_last_match(self):
        """The list is as long as the result: End goes to the last match, and Return goes there."""
        desktop.press("ctrl+f")
        window = self.program.window("Find in the Articles")
        search = self.field("Find:", window)
        desktop.wait_for(lambda: desktop.has_state(search, "focused"), "the search box focused")
        desktop.type_text("gridlock")
        desktop.find(window, role="label", name="%d articles" % MANY, what="the count of matches")
        desktop.find(window, role="label", name="match 1 of %d" % MANY, what="the chosen match")
        desktop.press("Down")
        desktop.press("End")
        desktop.find(window, role="label", name="match %d of %d" % (MANY, MANY), what="the last match chosen")
        desktop.press("Return")
        status = desktop.find(self.main, role="label", name=re.compile(r"Find Match \d+/\d+"), what="the status line")
        self.assert_text(status, "Find Match %d/%d" % (MANY, MANY))
        self.assert_text(self.field("Title:"), "Piece %d" % MANY)
