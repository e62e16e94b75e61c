"""A start-up that cannot open the article table: one error box, then the
program ends with status 1, its main window never made."""
import os

import desktop


def damage_article_table(target):
    with open(os.path.join(target, "ARTICLE.DB"), "wb") as f:
        f.write(b"not a table\n" * 512)


class DamagedArticleTableTest(desktop.DesktopTest):
    main_window_expected = False

    def collection_directory(self):
        return desktop.collection_copy(os.path.join(self.out_dir, "copy"), damage_article_table)

    def environment(self):
        return {"XDG_CONFIG_HOME": os.path.join(self.out_dir, "config")}

    def test_error_then_the_program_ends(self):
        box = self.program.window("Error")
        desktop.find(box, role="label", name=desktop.re.compile(r"DatabaseError: .*"))
        shown = [w.name for w in self.program.windows()]
        self.assertFalse([n for n in shown if desktop.MAIN_TITLE.match(n)], shown)
        desktop.click(desktop.find(box, role="push button", name="OK"))
        desktop.wait_for(lambda: not self.program.running(), "the program ended")
        self.assertEqual(self.program.proc.returncode, 1)
