"""F1 opens the help topic of the window it is pressed in."""
import os
import re

import desktop


def topic_title(context):
    """The title of a help topic: the first heading of its section in the help file."""
    with open(os.path.join(desktop.BUILD_DIR, "VANTRY.HLP"), encoding="utf-8") as f:
        found = re.search(r'<section id="%d">\s*<h1>(.*?)</h1>' % context, f.read(), re.S)
    return found.group(1).strip()


class HelpTest(desktop.DesktopTest):
    def assert_f1_opens(self, context):
        desktop.press("F1")
        self.program.window("Vantry Help: " + topic_title(context))

    def test_f1_in_the_main_window(self):
        self.assert_f1_opens(20)

    def test_f1_in_the_query_dialog(self):
        desktop.click(self.button("Query"))
        desktop.wait_for(lambda: desktop.has_state(self.program.window("Query Dialog"), "active"), "the query dialog active")
        self.assert_f1_opens(330)

    def test_f1_in_the_disk_file_browser(self):
        browser = self.open_browser()
        desktop.wait_for(lambda: desktop.has_state(browser, "active"), "the browser active")
        self.assert_f1_opens(340)
