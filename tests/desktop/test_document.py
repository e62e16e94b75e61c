"""View: the printed article handed to the reader named in the settings file."""
import os
import re

import desktop


class DocumentTest(desktop.DesktopTest):
    def reader_calls(self):
        try:
            with open(os.path.join(self.out_dir, "reader.log")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def test_view_hands_the_document_to_the_reader(self):
        pdf = os.path.join(desktop.collection(), "PDF")
        desktop.click(self.button("View"))
        desktop.wait_equal(self.reader_calls, [os.path.join(pdf, "0001.PDF")], "the reader's arguments")
        # A tip shares its issue's document.
        desktop.click(self.button("Next record"))
        self.assert_text(self.field("Article Type:"), "Tip")
        desktop.click(self.button("View"))
        desktop.wait_equal(self.reader_calls, [os.path.join(pdf, "0001.PDF"), os.path.join(pdf, "T001.PDF")],
                           "the reader's arguments")
        # An issue after the settings' LastIssue is not on this edition.
        desktop.click(self.button("Last record"))
        self.assert_text(self.field("Issue #"), "3")
        desktop.click(self.button("View"))
        self.answer_box("Information", re.compile(r"Articles in Issue 3 are not available in this edition of\s*"
                                                  r" The Kalmora Collection"), "OK")
        self.assertEqual(len(self.reader_calls()), 2)

    def test_view_with_an_empty_result_says_so(self):
        desktop.click(self.button("Query"))
        dialog = self.program.window("Query Dialog")
        desktop.click(self.field("Keyword Search:", dialog))
        desktop.type_text("nothing like it")
        desktop.press("Return")
        self.program.no_window("Query Dialog")
        self.assert_text(self.status_line(), "Query Match 0/0")
        desktop.click(self.button("View"))
        self.answer_box("Information", "There is no article to view: the list of articles is empty.", "OK")
        self.assertEqual(self.reader_calls(), [])


class MissingReaderTest(desktop.DesktopTest):
    """The settings name a reader that is not there: the desktop's own opener
    (a stand-in on the PATH that records its argument) opens the document."""

    def collection_directory(self):
        def change(target):
            desktop.write_settings(target, os.path.join(target, "no-such-reader"), os.path.join(target, "PDF"),
                                   os.path.join(target, "DISKS"))
        return desktop.collection_copy(os.path.join(self.out_dir, "disc"), change)

    def environment(self):
        bin_dir = os.path.join(self.out_dir, "bin")
        os.makedirs(bin_dir)
        self.opened = os.path.join(self.out_dir, "opened.log")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> %s\n' % self.opened)
        os.chmod(opener, 0o755)
        return {"PATH": bin_dir + os.pathsep + os.environ["PATH"]}

    def test_the_desktop_opens_the_document(self):
        desktop.click(self.button("View"))
        pdf = os.path.join(self.out_dir, "disc", "PDF", "0001.PDF")
        desktop.wait_equal(lambda: open(self.opened).read().splitlines() if os.path.exists(self.opened) else [],
                           [pdf], "what the desktop was asked to open")
