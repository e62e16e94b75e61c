"""The Debian package as a user gets it: unpacked into a temporary root
(tools/package.sh, which `make test` runs first), its collection tool writes
the demo collection, and its program opens it as vantry DIR, with the help
file found in the package's share/vantry. Skipped when no package was
unpacked (VANTRY_PACKAGE_ROOT unset), as in a run of the tier alone."""
import os
import subprocess
import unittest

import desktop

ROOT = os.environ.get("VANTRY_PACKAGE_ROOT")


@unittest.skipUnless(ROOT, "no unpacked package: VANTRY_PACKAGE_ROOT is not set (make test sets it)")
class PackagedProgramTest(desktop.DesktopTest):
    def collection_directory(self):
        bin_dir = os.path.join(ROOT, "usr", "bin")
        self.demo = os.path.join(self.out_dir, "demo")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([os.path.join(bin_dir, "vantry-collection"), "demo", self.demo], check=True,
                       capture_output=True, timeout=120, env=env)
        self.arguments = [self.demo]  # read by setUp right after this
        return bin_dir

    def environment(self):
        return {"XDG_CONFIG_HOME": os.path.join(self.out_dir, "config")}

    def test_demo_opens_from_the_package(self):
        self.assert_text(self.status_line(), "Article 1/748")
        self.assertTrue(os.path.isdir(os.path.join(self.demo, "$$TEMP")), "the demo's leftover was removed")
        desktop.press("F1")
        self.program.window("Vantry Help: The main window")
