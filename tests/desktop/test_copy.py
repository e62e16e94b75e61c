"""Copy in the disk file browser: files into a new directory typed in the directory choice."""
import os

import desktop

GRIDS = os.path.join("DISKS", "ISSUE01", "GRIDS")
FILES = ("GRID.PAS", "GRIDPRN.PAS")


class CopyTest(desktop.DesktopTest):
    def test_copy_two_files_into_a_new_directory_chosen_with_the_button(self):
        browser = self.open_browser()
        self.select_files(browser, *FILES)
        desktop.click(desktop.find(browser, role="push button", name="Copy"))
        choice = self.program.window("Select Directory")
        target = os.path.join(self.out_dir, "copies", "grids")
        desktop.type_text(target)
        self.assert_text(desktop.find(choice, role="text", name="Directory:"), target)
        choose = desktop.find(choice, role="push button", name="Choose")
        desktop.wait_for(lambda: desktop.is_enabled(choose), "the Choose button enabled for a directory to create")
        desktop.click(choose)
        self.answer_box("Confirm", "The specified directory does not exist. Create it?", "Yes")
        self.answer_box("Information", "2 files copied", "OK")
        source_dir = os.path.join(desktop.collection(), GRIDS)
        for name in FILES:
            copy = os.path.join(target, name)
            with open(copy, "rb") as got, open(os.path.join(source_dir, name), "rb") as want:
                self.assertEqual(got.read(), want.read(), name)
            self.assertEqual(os.stat(copy).st_mtime, desktop.DISK_FILE_TIME, "the date of " + name)
