"""The black-box tier's one module for scenarios: the desktop session and the
ways to find and drive controls (from desktop_session and desktop_controls,
all reachable as desktop.NAME), the fixture collection, the program, and the
base class of a scenario.

Controls are found through the accessibility bus. Qt 6.4 does not export
objectName there, so a control is found by its role and its accessible name,
its description (Qt gives a widget's tool tip as the description) or, for a
field, the label in front of it.
"""

import functools
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

from desktop_controls import *  # noqa: F401,F403 - one namespace for scenarios
from desktop_controls import _alive_and_showing, _matches
from desktop_session import *  # noqa: F401,F403
from desktop_session import (BUILD_DIR, DEFAULT_SCREEN, HERE, OUTPUT_DIR, SCENARIO_SECONDS, WAIT_SECONDS, Timeout,
                             atspi, session)


# ---- the fixture collection and the program ------------------------------

FIXTURE_SOURCE = os.path.join(HERE, "fixture")
# File dates of the companion-disk files: a copy must keep them.
DISK_FILE_TIME = time.mktime((2001, 2, 3, 4, 5, 6, 0, 0, -1))
_collection = None


def collection():
    """The fixture collection, built once per run with the collection tool:
    the tables from tests/desktop/fixture/*.csv, the program beside them (it
    reads the tables of its own directory), the help file, a settings file
    whose reader is a script that records its arguments, the PDF files and
    the companion disks of fixture/disks/."""
    global _collection
    if _collection:
        return _collection
    target = os.path.join(OUTPUT_DIR, "collection")
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    subprocess.run([os.path.join(BUILD_DIR, "vantry-collection"), "build",
                    "--articles", os.path.join(FIXTURE_SOURCE, "articles.csv"),
                    "--authors", os.path.join(FIXTURE_SOURCE, "authors.csv"),
                    "--keywords", os.path.join(FIXTURE_SOURCE, "keywords.csv"), target],
                   check=True, capture_output=True, timeout=60)
    program = os.path.join(target, "vantry")
    try:
        os.link(os.path.join(BUILD_DIR, "vantry"), program)
    except OSError:
        shutil.copy2(os.path.join(BUILD_DIR, "vantry"), program)
    shutil.copy2(os.path.join(BUILD_DIR, "VANTRY.HLP"), target)
    disks = os.path.join(target, "DISKS")
    shutil.copytree(os.path.join(FIXTURE_SOURCE, "disks"), disks)
    for top, dirs, files in os.walk(disks):
        for name in files:
            os.utime(os.path.join(top, name), (DISK_FILE_TIME, DISK_FILE_TIME))
    pdf = os.path.join(target, "PDF")
    os.makedirs(pdf)
    for name in ("0001.PDF", "T001.PDF", "C001.PDF", "0004.PDF"):
        with open(os.path.join(pdf, name), "w") as f:
            f.write("%PDF-1.4\n")
    reader = os.path.join(target, "reader.sh")
    with open(reader, "w") as f:
        f.write('#!/bin/sh\nprintf "%s\\n" "$@" >> "$VANTRY_DESKTOP_READER_LOG"\n')
    os.chmod(reader, 0o755)
    write_settings(target, reader, pdf, disks)
    _collection = target
    return target


def collection_copy(target, change=None):
    """A collection of a scenario's own: the fixture collection copied to
    target (the program hard-linked, the settings naming the copy's
    directories), then change(target) makes it differ."""
    shutil.rmtree(target, ignore_errors=True)

    def copy(source, destination):
        if os.path.basename(source) == "vantry":
            os.link(source, destination)
        else:
            shutil.copy2(source, destination)

    shutil.copytree(collection(), target, copy_function=copy)
    write_settings(target, os.path.join(target, "reader.sh"), os.path.join(target, "PDF"),
                   os.path.join(target, "DISKS"))
    if change:
        change(target)
    return target


def write_settings(directory, reader, pdf, disks, name="vantrycd.ini"):
    with open(os.path.join(directory, name), "w") as f:
        f.write("[Vantry]\nAcrobat=%s\nPdfFiles=%s/\nSourceFiles=%s/\nLastIssue=2\n" % (reader, pdf, disks))


# Every progress report of the program this much slower: long work is then long
# on any machine, so that its dialog comes up and Esc finds it still at work.
PROGRESS_DELAY_MS = 250


class Program:
    """The built program started on a collection, with the accessibility
    bridge on and its progress slowed; stop() ends it by its id."""

    def __init__(self, directory, out_dir, arguments=(), env_changes=None):
        self.out_dir = out_dir
        env = dict(session().env)
        env.update(env_changes or {})
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   VANTRY_TEST_PROGRESS_DELAY_MS=str(PROGRESS_DELAY_MS),
                   VANTRY_DESKTOP_READER_LOG=os.path.join(out_dir, "reader.log"))
        self.log = open(os.path.join(out_dir, "program.log"), "w")
        self.popups = PopupWatch()
        self.proc = subprocess.Popen([os.path.join(directory, "vantry")] + list(arguments), cwd=out_dir,
                                     env=env, stdout=self.log, stderr=subprocess.STDOUT)
        desktop = atspi().Registry.getDesktop(0)
        self.app = wait_for(lambda: next((a for a in desktop if a is not None and a.get_process_id() == self.proc.pid),
                                         None), "the program on the accessibility bus", timeout=15)
        # Read the tree afresh every time: a cached list of children can hold
        # controls that are gone (a file list refilled while it is read).
        self.app.setCacheMask(atspi().cache.NONE)

    def windows(self):
        """The program's top-level windows that are on the screen."""
        return [w for w in (self.app.getChildAtIndex(i) for i in range(self.app.childCount))
                if w is not None and is_showing(w)]

    def window(self, name, timeout=WAIT_SECONDS, role=None):
        """Waits for a shown top-level window by its title (string or regex)."""
        return wait_for(lambda: next((w for w in self.windows()
                                      if _matches(w.name, name) and (role is None or w.getRoleName() == role)), None),
                        "a window %r" % (name,), timeout)

    def no_window(self, name, timeout=WAIT_SECONDS):
        """Waits until no shown top-level window has this title."""
        wait_for(lambda: not any(_matches(w.name, name) for w in self.windows()), "no window %r" % (name,), timeout)

    def menu_item(self, name, timeout=WAIT_SECONDS):
        """An item of the popup menu on the screen, by its text without the "&"."""
        return wait_for(lambda: next((item for menu in self.popups.shown()
                                      for item in find_all(menu, role="menu item", name=name)), None),
                        "the menu item %r" % (name,), timeout)

    def running(self):
        return self.proc.poll() is None

    def stop(self):
        stop_process(self.proc)
        self.popups.stop()
        self.log.close()


MAIN_TITLE = re.compile(r"The Kalmora Article Index Database.*")
BROWSER_TITLE = "Source and  Example Files"
VIEWER_TITLE = re.compile(r"Source Viewer: .*")


class DesktopTest(unittest.TestCase):
    """A scenario: a fresh program on the fixture collection, its main window
    in self.main, a screenshot in its output directory when it fails, and a
    time limit for the whole scenario."""

    arguments = ()
    # False for a program that is not to show its main window (a start-up that fails).
    main_window_expected = True
    # The screen the scenario runs on ("800x600"), and Qt's scale factor (None: Qt's own).
    screen_size = DEFAULT_SCREEN
    scale_factor = None

    def environment(self):
        """Changes to the program's environment."""
        return {}

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        for name, member in list(vars(cls).items()):
            if name.startswith("test") and callable(member):
                setattr(cls, name, _screenshot_on_failure(member))

    def setUp(self):
        self.out_dir = os.path.join(OUTPUT_DIR, self.id())
        shutil.rmtree(self.out_dir, ignore_errors=True)
        os.makedirs(self.out_dir)
        signal.signal(signal.SIGALRM, _scenario_timeout)
        signal.alarm(SCENARIO_SECONDS)
        self.addCleanup(signal.alarm, 0)
        session().use_screen(self.screen_size)
        self.addCleanup(session().use_screen, DEFAULT_SCREEN)
        env = dict(self.environment())
        # The program's cache of side tables and its last collection, of this
        # scenario alone: never the machine's own.
        env.setdefault("XDG_CACHE_HOME", os.path.join(self.out_dir, "cache"))
        env.setdefault("XDG_CONFIG_HOME", os.path.join(self.out_dir, "config"))
        for key in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
            os.makedirs(env[key], exist_ok=True)  # there from the start: a scenario lists out_dir
        if self.scale_factor is not None:
            env.setdefault("QT_SCALE_FACTOR", str(self.scale_factor))
        self.program = Program(self.collection_directory(), self.out_dir, self.arguments, env)
        self.addCleanup(self.program.stop)
        if not self.main_window_expected:
            self.main = None
            return
        self.main = self.program.window(MAIN_TITLE, timeout=15)
        # Keys go to the active window: the main window once the splash has gone.
        wait_for(lambda: has_state(self.main, "active"), "the main window active")

    def collection_directory(self):
        """The collection the program runs on; a scenario may give one of its own (collection_copy)."""
        return collection()

    # Shorthands for the main window's controls, found as a person finds them.
    def button(self, label, root=None):
        return find(root or self.main, role="push button", label=label)

    def status_line(self):
        return find(self.main, role="label", name=re.compile(r"(Article|Query Match) \d+/\d+"), what="the status line")

    def field(self, label_text, root=None):
        return field_after(root or self.main, label_text)

    def open_browser(self):
        """Source on the current article: the disk file browser on its directory."""
        click(self.button("Source"))
        return self.program.window(BROWSER_TITLE)

    def select_files(self, browser, *names):
        """Selects files of the browser's file list as a person does: a click, then Ctrl+click."""
        for i, name in enumerate(names):
            click(find(browser, role="list item", name=name), holding="ctrl" if i else None)
        wait_for(lambda: all(has_state(find(browser, role="list item", name=n), "selected") for n in names),
                 "the files %s selected" % (names,))

    def open_viewer(self, *names):
        """Source, the files selected in the browser, View: (browser, viewer)."""
        browser = self.open_browser()
        self.select_files(browser, *names)
        click(find(browser, role="push button", name="View"))
        return browser, self.program.window(VIEWER_TITLE)

    def answer_box(self, title, text, button):
        """Waits for a message box with this caption and text and presses one of its buttons."""
        box = wait_for(lambda: next((w for w in self.program.windows() if _matches(w.name, title)
                                     and find_all(w, role="label", name=text)), None),
                       "a box %r saying %r" % (title, text))
        click(find(box, role="push button", name=button))
        wait_for(lambda: not _alive_and_showing(box), "the box %r closed" % title)

    def assert_text(self, acc, expected, what=None, timeout=WAIT_SECONDS):
        wait_equal(lambda: text_of(acc), expected, what or "the text of %s %r" % (acc.getRoleName(), label_of(acc)),
                   timeout)


def _scenario_timeout(signum, frame):
    raise Timeout("the scenario ran longer than %d s" % SCENARIO_SECONDS)


def _screenshot_on_failure(method):
    @functools.wraps(method)
    def run(self, *args, **kwargs):
        try:
            return method(self, *args, **kwargs)
        except BaseException:
            shot = screenshot(os.path.join(self.out_dir, "failure.png"))
            if shot:
                sys.stderr.write("\nscreenshot: %s\n" % shot)
            raise

    return run
