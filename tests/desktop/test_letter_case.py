"""A disc copied with every name in one letter case: the settings file, the
leftover installation directory, the documents and the companion disks are
found whatever the case the program asks for them in."""
import os

import desktop


def rename_all(top, spell):
    """Every name below top respelled, deepest first; the program and the help file keep theirs."""
    for directory, dirs, files in os.walk(top, topdown=False):
        for name in dirs + files:
            if name not in ("vantry", "VANTRY.HLP") and spell(name) != name:
                os.rename(os.path.join(directory, name), os.path.join(directory, spell(name)))


class OneCaseDisc:
    """The scenario, for a disc spelled by `spell`."""
    spell = None

    def collection_directory(self):
        def change(target):
            os.remove(os.path.join(target, "vantrycd.ini"))
            os.makedirs(os.path.join(target, "$$TEMP", "SETUP"))
            with open(os.path.join(target, "$$TEMP", "SETUP", "INSTALL.LOG"), "w") as f:
                f.write("left over\n")
            rename_all(target, self.spell)
            desktop.write_settings(target, os.path.join(target, self.spell("reader.sh")),
                                   os.path.join(target, self.spell("PDF")), os.path.join(target, self.spell("DISKS")),
                                   name=self.spell("vantrycd.ini"))
        self.disc = desktop.collection_copy(os.path.join(self.out_dir, "disc"), change)
        return self.disc

    def test_view_and_source_work_and_the_leftover_goes(self):
        spell = self.spell
        desktop.wait_for(lambda: not os.path.exists(os.path.join(self.disc, spell("$$TEMP"))),
                         "the leftover directory removed")
        view, source = self.button("View"), self.button("Source")
        desktop.wait_for(lambda: desktop.is_showing(view) and desktop.is_showing(source), "View and Source shown")

        desktop.click(view)
        log = os.path.join(self.out_dir, "reader.log")
        desktop.wait_equal(lambda: open(log).read().splitlines() if os.path.exists(log) else [],
                           [os.path.join(self.disc, spell("PDF"), spell("0001.PDF"))], "the reader's arguments")

        browser = self.open_browser()
        directory = os.path.join(self.disc, spell("DISKS"), spell("ISSUE01"), spell("GRIDS"))
        desktop.find(browser, role="list item", name=spell("GRIDPRN.PAS"))
        self.select_files(browser, spell("GRID.PAS"))
        desktop.click(desktop.find(browser, role="push button", name="View"))
        viewer = self.program.window(desktop.VIEWER_TITLE)
        desktop.wait_equal(lambda: viewer.name, "Source Viewer: " + os.path.join(directory, spell("GRID.PAS")),
                           "the viewer's caption")
        with open(os.path.join(directory, spell("GRID.PAS"))) as f:
            text = f.read()
        desktop.wait_equal(lambda: desktop.text_of(desktop.find(viewer, role="text")).replace("\u2028", "\n"),
                           text, "the file's text")


class UpperCaseDiscTest(OneCaseDisc, desktop.DesktopTest):
    spell = staticmethod(str.upper)


class LowerCaseDiscTest(OneCaseDisc, desktop.DesktopTest):
    spell = staticmethod(str.lower)
