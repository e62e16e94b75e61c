"""Source, the disk file browser, View and the source viewer."""
import os
import re

import desktop

GRIDS = os.path.join("DISKS", "ISSUE01", "GRIDS")
# Pixels at the listing's left left out of its pictures: the text cursor blinks there.
CURSOR_MARGIN = 12


def file_text(name):
    with open(os.path.join(desktop.collection(), GRIDS, name)) as f:
        return f.read()


def shown_text(viewer):
    # Qt hands the text's line ends over as line separators.
    return desktop.text_of(desktop.find(viewer, role="text")).replace("\u2028", "\n")


class ViewerTest(desktop.DesktopTest):
    def test_view_two_files_one_after_the_other(self):
        browser, viewer = self.open_viewer("GRID.PAS", "GRIDPRN.PAS")
        path = os.path.join(desktop.collection(), GRIDS)
        # The caption names the file on screen, whichever row had the focus.
        self.assertEqual(viewer.name, "Source Viewer: " + os.path.join(path, "GRID.PAS"))
        desktop.wait_equal(lambda: shown_text(viewer), file_text("GRID.PAS"), "the first file's text")
        next_button = self.button("View next file", viewer)
        desktop.click(next_button)
        desktop.wait_equal(lambda: shown_text(viewer), file_text("GRIDPRN.PAS"), "the second file's text")
        desktop.wait_equal(lambda: next_button.description, "Return to file list", "the Next button's hint")
        desktop.wait_equal(lambda: viewer.name, "Source Viewer: " + os.path.join(path, "GRIDPRN.PAS"),
                           "the caption after Next")
        desktop.click(next_button)
        self.program.no_window(desktop.VIEWER_TITLE)
        self.program.window(desktop.BROWSER_TITLE)

    def test_font_ok_without_a_change_keeps_the_font(self):
        browser, viewer = self.open_viewer("GRID.PAS")
        text = desktop.find(viewer, role="text")
        before = desktop.text_attributes(text)
        picture = os.path.join(self.out_dir, "listing-%s.png")
        desktop.picture_of(text, picture % "before", CURSOR_MARGIN)
        desktop.click(self.button("Change font", viewer))
        dialog = self.program.window("Select Font")
        desktop.click(desktop.find(dialog, role="push button", name="OK"))
        self.program.no_window("Select Font")
        desktop.wait_for(lambda: desktop.is_showing(text), "the listing again")
        after = desktop.text_attributes(text)
        desktop.picture_of(text, picture % "after", CURSOR_MARGIN)
        self.assertEqual(desktop.pixels_differing(picture % "before", picture % "after"), 0,
                         "the listing looks different after OK without a change (font %r, then %r)"
                         % (before["family-name"], after["family-name"]))


class UnreadableNextFileTest(desktop.DesktopTest):
    """Three files chosen; the second is gone by the time Next reaches it."""

    def collection_directory(self):
        def change(target):
            with open(os.path.join(target, GRIDS, "GRIDZ.PAS"), "w") as f:
                f.write("program GridZ;\nbegin\nend.\n")
        self.disc = desktop.collection_copy(os.path.join(self.out_dir, "disc"), change)
        return self.disc

    def test_next_goes_past_a_file_that_cannot_be_read(self):
        browser, viewer = self.open_viewer("GRID.PAS", "GRIDPRN.PAS", "GRIDZ.PAS")
        path = os.path.join(self.disc, GRIDS)
        os.remove(os.path.join(path, "GRIDPRN.PAS"))
        next_button = self.button("View next file", viewer)
        desktop.click(next_button)
        self.answer_box(None, re.compile(r"Cannot open file .*GRIDPRN\.PAS\.?"), "OK")
        # No file on screen: the caption names none rather than the one before.
        desktop.wait_equal(lambda: viewer.name.rstrip(), "Source Viewer:", "the caption after the message")
        desktop.click(next_button)
        desktop.wait_equal(lambda: viewer.name, "Source Viewer: " + os.path.join(path, "GRIDZ.PAS"),
                           "the caption after the next Next")
        desktop.wait_equal(lambda: shown_text(viewer), "program GridZ;\nbegin\nend.\n", "the third file's text")
