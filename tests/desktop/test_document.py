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
