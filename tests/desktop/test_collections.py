"""Which collection the program opens, and where it removes the installation's
leftover directory: the program's own directory found from the executable
(also under a name that is not UTF-8, started from a directory holding another
collection), a collection named on the command line (read-only, its leftover
left alone), and names from the disc byte for byte."""
import os

import desktop

# A directory name and a disk file name in Latin-1: no UTF-8.
LATIN_DIR = os.fsdecode(b"lat\xe4n")
LATIN_FILE = os.fsdecode(b"CAF\xc9.TXT")
LATIN_FILE_SHOWN = "CAF\ufffd.TXT"
LATIN_FILE_TEXT = "program Cafe;\nbegin\nend.\n"
GRIDS = os.path.join("DISKS", "ISSUE01", "GRIDS")


def make_leftover(directory):
    keep = os.path.join(directory, "$$TEMP", "keep")
    os.makedirs(keep)
    with open(os.path.join(keep, "file.txt"), "w") as f:
        f.write("kept\n")
    return os.path.join(keep, "file.txt")


def write_reader(path):
    """A reader that records the content of the document it was handed."""
    with open(path, "w") as f:
        f.write('#!/bin/sh\ncat "$1" >> "$VANTRY_DESKTOP_READER_LOG"\n')
    os.chmod(path, 0o755)


def reader_log(out_dir):
    try:
        with open(os.path.join(out_dir, "reader.log")) as f:
            return f.read()
    except FileNotFoundError:
        return ""


def no_warning(program):
    return not [w for w in program.windows() if w.name == "Warning"]


class ProgramDirectoryNotUtf8Test(desktop.DesktopTest):
    """Started as lat\\xe4n/vantry from a directory that holds another settings
    file, another reader and a leftover directory of its own: the program reads
    its own collection, removes only its own leftover, and reaches every file
    of it, a disk file whose name is Latin-1 among them."""

    def collection_directory(self):
        # The working directory (the program log's): a collection's settings and leftover, not the program's.
        desktop.write_settings(self.out_dir, "./reader.sh", "PDF", "DISKS")
        with open(os.path.join(self.out_dir, "reader.sh"), "w") as f:
            f.write('#!/bin/sh\necho "the working directory\'s reader" >> "$VANTRY_DESKTOP_READER_LOG"\n')
        os.chmod(os.path.join(self.out_dir, "reader.sh"), 0o755)
        self.cwd_leftover = make_leftover(self.out_dir)

        def change(target):
            desktop.write_settings(target, "./reader.sh", "PDF", "DISKS")
            write_reader(os.path.join(target, "reader.sh"))
            with open(os.path.join(target, "PDF", "0001.PDF"), "w") as f:
                f.write("%PDF-1.4 the program's own\n")
            with open(os.path.join(target, GRIDS, LATIN_FILE), "w") as f:
                f.write(LATIN_FILE_TEXT)
            make_leftover(target)

        # Copied under a name the settings writer can hold, then renamed: its settings are relative.
        copy = desktop.collection_copy(os.path.join(self.out_dir, "copy"), change)
        self.own = os.path.join(self.out_dir, LATIN_DIR)
        os.rename(copy, self.own)
        return self.own

    def environment(self):
        return {"XDG_CONFIG_HOME": os.path.join(self.out_dir, "config")}

    def test_own_collection_and_leftover(self):
        self.assert_text(self.status_line(), "Article 1/6")
        desktop.wait_for(lambda: not os.path.exists(os.path.join(self.own, "$$TEMP")), "the program's leftover removed")
        self.assertTrue(os.path.exists(self.cwd_leftover), "the working directory's leftover was removed")
        self.assertTrue(no_warning(self.program))

    def test_relative_reader_is_the_collections(self):
        desktop.click(self.button("View"))
        desktop.wait_equal(lambda: reader_log(self.out_dir), "%PDF-1.4 the program's own\n",
                           "the program's own reader handed the program's own document")

    def test_disk_file_with_a_latin_name(self):
        browser, viewer = self.open_viewer(LATIN_FILE_SHOWN)
        shown_own = os.path.join(self.out_dir, "lat\ufffdn")
        self.assertEqual(viewer.name, "Source Viewer: " + os.path.join(shown_own, GRIDS, LATIN_FILE_SHOWN))
        desktop.wait_equal(lambda: desktop.text_of(desktop.find(viewer, role="text")).replace("\u2028", "\n"),
                           LATIN_FILE_TEXT, "the Latin-1 file's text")


class CollectionArgumentTest(desktop.DesktopTest):
    """vantry DIR: a read-only collection elsewhere, its reader written
    relative and quoted with a blank; the program alone in its directory."""

    def collection_directory(self):
        def change(target):
            with open(os.path.join(target, "vantrycd.ini"), "w") as f:
                f.write('[Vantry]\nAcrobat="./the reader.sh"\nPdfFiles=PDF/\nSourceFiles=DISKS/\nLastIssue=2\n')
            write_reader(os.path.join(target, "the reader.sh"))
            os.remove(os.path.join(target, "vantry"))

        self.disc = desktop.collection_copy(os.path.join(self.out_dir, "disc"), change)
        self.disc_leftover = make_leftover(self.disc)
        for top, dirs, files in os.walk(self.disc):
            for name in dirs + files:
                path = os.path.join(top, name)
                os.chmod(path, os.stat(path).st_mode & ~0o222)
        os.chmod(self.disc, 0o555)
        self.addCleanup(self.make_writable)
        bin_dir = os.path.join(self.out_dir, "bin")
        os.makedirs(bin_dir)
        os.link(os.path.join(desktop.collection(), "vantry"), os.path.join(bin_dir, "vantry"))
        # Read by setUp right after this: the program is started as bin/vantry DISC.
        self.arguments = [self.disc]
        return bin_dir

    def make_writable(self):
        for top, dirs, files in os.walk(self.out_dir):
            os.chmod(top, 0o755)

    def environment(self):
        return {"XDG_CONFIG_HOME": os.path.join(self.out_dir, "config")}

    def test_read_only_collection_opens_and_keeps_its_leftover(self):
        self.assert_text(self.status_line(), "Article 1/6")
        desktop.click(self.button("View"))
        desktop.wait_equal(lambda: reader_log(self.out_dir), "%PDF-1.4\n", "the collection's reader")
        self.assertTrue(os.path.exists(self.disc_leftover), "the collection's leftover was removed")
        self.assertTrue(no_warning(self.program), "a warning about the collection's leftover")
        with open(os.path.join(self.out_dir, "config", "vantry", "last-collection"), "rb") as f:
            self.assertEqual(f.read(), os.fsencode(self.disc) + b"/\n")


class MenuStartTest(desktop.DesktopTest):
    """Started as from the desktop's menu: no collection beside the program,
    none opened before, none on a mounted disc. The program says what to do,
    asks for the directory, refuses one without a collection and opens the
    one chosen, which the next start opens again without asking."""

    def setUp(self):
        self.out_dir = os.path.join(desktop.OUTPUT_DIR, self.id())
        desktop.shutil.rmtree(self.out_dir, ignore_errors=True)
        os.makedirs(self.out_dir)
        desktop.signal.signal(desktop.signal.SIGALRM, desktop._scenario_timeout)
        desktop.signal.alarm(desktop.SCENARIO_SECONDS)
        self.addCleanup(desktop.signal.alarm, 0)
        self.bin_dir = os.path.join(self.out_dir, "bin")
        os.makedirs(self.bin_dir)
        os.link(os.path.join(desktop.collection(), "vantry"), os.path.join(self.bin_dir, "vantry"))
        self.empty = os.path.join(self.out_dir, "empty")
        os.makedirs(self.empty)
        self.env = {"XDG_CONFIG_HOME": os.path.join(self.out_dir, "config")}

    def start(self):
        program = desktop.Program(self.bin_dir, self.out_dir, (), self.env)
        self.addCleanup(program.stop)
        return program

    def choose(self, program, directory):
        dialog = program.window("Open a Vantry collection")
        desktop.click(desktop.find(dialog, role="text", label="Directory:"))
        desktop.press("ctrl+a")
        desktop.type_text(directory)
        desktop.press("Return")
        program.no_window("Open a Vantry collection")

    def test_menu_start_asks_then_remembers(self):
        program = self.start()
        box = program.window("Information")
        desktop.wait_for(lambda: desktop.find_all(box, role="label", name=desktop.re.compile(
            r"Vantry found no collection to open.*vantry DIR opens the collection in DIR\.", desktop.re.S)),
            "the box saying what to do")
        desktop.click(desktop.find(box, role="push button", name="OK"))
        self.choose(program, self.empty)
        warning = program.window("Warning")
        desktop.find(warning, role="label", name=desktop.re.compile(r".*empty holds no collection.*", desktop.re.S))
        desktop.click(desktop.find(warning, role="push button", name="OK"))
        self.choose(program, desktop.collection())
        main = program.window(desktop.MAIN_TITLE, timeout=15)
        desktop.wait_equal(lambda: desktop.text_of(desktop.find(main, role="label", name=desktop.re.compile(
            r"Article \d+/\d+"))), "Article 1/6", "the chosen collection shown")
        program.stop()

        again = self.start()
        main = again.window(desktop.MAIN_TITLE, timeout=15)
        self.assertFalse([w for w in again.windows() if w.name in ("Information", "Open a Vantry collection")])
