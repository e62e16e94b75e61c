"""The black-box tier's helpers: one desktop session (Xvfb, Openbox, a D-Bus
session with the accessibility bus) for the whole run, the built program
started on the fixture collection, and ways to find, drive and read its
windows from outside the process.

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

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD_DIR = os.path.abspath(os.environ.get("VANTRY_BUILD_DIR", os.path.join(HERE, "..", "..", "build")))
OUTPUT_DIR = os.path.abspath(os.environ.get("VANTRY_DESKTOP_OUTPUT", os.path.join(BUILD_DIR, "desktop-tests")))

# Time limits in seconds. A scenario that runs longer is stopped and fails.
WAIT_SECONDS = 5.0
SCENARIO_SECONDS = 60
POLL_SECONDS = 0.05
STOP_SECONDS = 5.0


class Timeout(AssertionError):
    pass


def wait_for(probe, what, timeout=WAIT_SECONDS):
    """Polls probe() until it gives a true value and returns that value. An
    exception inside probe counts as "not yet" (a window being built or torn
    down); the last value or exception is in the failure's message."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        pump_events()
        try:
            value = probe()
            if value:
                return value
            last = value
        except Exception as e:  # noqa: BLE001 - any bus error means "not yet"
            last = e
        if time.monotonic() >= deadline:
            raise Timeout("waited %.1f s for %s; last seen: %r" % (timeout, what, last))
        time.sleep(POLL_SECONDS)


def wait_equal(probe, expected, what, timeout=WAIT_SECONDS):
    """Waits until probe() == expected; the failure shows the last value."""
    seen = []

    def check():
        value = probe()
        seen[:] = [value]
        return value == expected

    try:
        wait_for(check, what, timeout)
    except Timeout:
        raise Timeout("waited %.1f s for %s to be %r; it is %r" % (timeout, what, expected, seen[0] if seen else None))


def stays(probe, seconds, what):
    """Checks that probe() stays true for the given time (a box that must not
    close by itself); fails at the first false value."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe():
            raise AssertionError("%s: no longer so after %.2f s" % (what, seconds - (deadline - time.monotonic())))
        time.sleep(POLL_SECONDS)


def run_tool(args, timeout=10, env=None):
    """Runs an X or D-Bus tool with a time limit and returns its output."""
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=timeout,
                          env=env or session().env).stdout


def stop_process(proc, seconds=STOP_SECONDS):
    """Ends a process this tier started, by its id: TERM, then KILL."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(seconds)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(seconds)


class Session:
    """Xvfb on a free display, Openbox, a D-Bus session and the accessibility
    bus, started once and ended by their ids when the run ends."""

    def __init__(self):
        self.processes = []
        self.env = dict(os.environ)
        self.display = None

    def start(self):
        become_subreaper()
        os.makedirs(OUTPUT_DIR, exist_ok=True)
        log = open(os.path.join(OUTPUT_DIR, "session.log"), "w")
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_end,), stdout=log, stderr=log)
        self.processes.append(xvfb)
        os.close(write_end)
        self.display = ":" + self._read_line(read_end, "Xvfb's display number")
        os.close(read_end)
        self.env["DISPLAY"] = self.display
        for key in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
            self.env.pop(key, None)

        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=log, env=self.env)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._read_line(bus.stdout.fileno(), "the D-Bus session address")

        self.processes.append(subprocess.Popen([at_spi_bus_launcher(), "--launch-immediately"],
                                               stdout=log, stderr=log, env=self.env))
        wait_for(lambda: run_tool(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                   "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env),
                 "the accessibility bus")

        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], stdout=log, stderr=log, env=self.env))
        wait_for(lambda: "window id" in run_tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env),
                 "Openbox")

        # pyatspi finds the bus through these when it is first imported.
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]

    def stop(self):
        for proc in reversed(self.processes):
            stop_process(proc)
        self.processes.clear()
        end_orphans()

    @staticmethod
    def _read_line(fd, what):
        data = b""
        deadline = time.monotonic() + WAIT_SECONDS
        os.set_blocking(fd, False)
        while not data.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise Timeout("no %s within %.0f s" % (what, WAIT_SECONDS))
            try:
                chunk = os.read(fd, 256)
            except BlockingIOError:
                chunk = None
            if chunk == b"":
                raise RuntimeError("no %s: the process ended" % what)
            if chunk:
                data += chunk
            else:
                time.sleep(POLL_SECONDS)
        return data.decode().strip()


def become_subreaper():
    """Makes processes our children start (the accessibility bus and its
    registry) ours when their parent ends, so end_orphans() can end them."""
    try:
        import ctypes
        ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        pass


def end_orphans():
    """Ends, by their ids, the processes the session's own processes left
    behind (they are our children now) and collects them."""
    me = str(os.getpid())
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError, ValueError):
            continue
        if fields[1] == me:
            try:
                os.kill(int(pid), signal.SIGTERM)
            except ProcessLookupError:
                pass
    deadline = time.monotonic() + STOP_SECONDS
    while time.monotonic() < deadline:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            time.sleep(POLL_SECONDS)


def at_spi_bus_launcher():
    for path in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if os.access(path, os.X_OK):
            return path
    return shutil.which("at-spi-bus-launcher") or "at-spi-bus-launcher"


_session = None


def session():
    """The run's one desktop session, started on first use."""
    global _session
    if _session is None:
        _session = Session()
        try:
            _session.start()
        except BaseException:
            _session.stop()
            _session = None
            raise
    return _session


def end_session():
    global _session
    if _session is not None:
        _session.stop()
        _session = None


def atspi():
    session()
    import pyatspi  # after the session: it connects to the bus named above
    pyatspi.setTimeout(3000, 3000)
    return pyatspi


def pump_events():
    """Hands the accessibility events that arrived to their listeners."""
    if "pyatspi" in sys.modules:
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass


class PopupWatch:
    """Remembers the popup menus shown: Qt lists them under no window, so they
    are met through their "showing" events."""

    def __init__(self):
        self.menus = []
        atspi().Registry.registerEventListener(self._seen, "object:state-changed:showing")

    def _seen(self, event):
        try:
            if event.detail1 and event.source.getRoleName() == "popup menu":
                self.menus.append(event.source)
        except Exception:  # noqa: BLE001 - gone already
            pass

    def shown(self):
        """The popup menus on the screen now, the newest first."""
        return [m for m in reversed(self.menus) if _alive_and_showing(m)]

    def stop(self):
        atspi().Registry.deregisterEventListener(self._seen, "object:state-changed:showing")


def _alive_and_showing(acc):
    try:
        return is_showing(acc)
    except Exception:  # noqa: BLE001
        return False


# ---- the accessible tree -------------------------------------------------

def _matches(value, wanted):
    if wanted is None:
        return True
    if isinstance(wanted, re.Pattern):
        return bool(wanted.fullmatch(value or ""))
    return value == wanted


def descendants(root):
    """Every accessible below root, depth first, in the order of the window."""
    stack = [root]
    while stack:
        acc = stack.pop()
        if acc is None:
            continue
        yield acc
        try:
            stack.extend(reversed([acc.getChildAtIndex(i) for i in range(acc.childCount)]))
        except Exception:  # noqa: BLE001 - gone while walking: its children are gone too
            continue


def label_of(acc):
    """A control's accessible name, or its description (its tool tip) when the name is empty."""
    return acc.name or acc.description


def find_all(root, role=None, name=None, label=None, showing=None, where=None):
    """Accessibles below root: role ("push button"), name (accessible name),
    label (the name or the description, that is the tool tip); each a string
    or a compiled regular expression matched in full."""
    pyatspi = atspi()
    found = []
    for acc in descendants(root):
        try:
            if role is not None and acc.getRoleName() != role:
                continue
            if not _matches(acc.name, name) or not (label is None or _matches(acc.name, label)
                                                     or _matches(acc.description, label)):
                continue
            if showing is not None and (pyatspi.STATE_SHOWING in acc.getState().getStates()) != showing:
                continue
            if where is not None and not where(acc):
                continue
        except Exception:  # noqa: BLE001 - gone while walking
            continue
        found.append(acc)
    return found


def find(root, what=None, timeout=WAIT_SECONDS, **criteria):
    """Waits for exactly one accessible matching the criteria of find_all."""
    what = what or " ".join("%s=%r" % item for item in criteria.items())

    def one():
        hits = find_all(root, **criteria)
        if len(hits) > 1:
            raise AssertionError("%d controls match %s" % (len(hits), what))
        return hits[0] if hits else None

    return wait_for(one, what, timeout)


def field_after(root, label_text, role="text", timeout=WAIT_SECONDS):
    """The field that follows the label (or check box) with this text in the
    window's order, as a person reads a form: "Title:" and the edit below it."""
    def probe():
        seen_label = False
        for acc in descendants(root):
            if seen_label and acc.getRoleName() == role:
                return acc
            if acc.getRoleName() in ("label", "check box") and acc.name == label_text:
                seen_label = True
        return None

    return wait_for(probe, "the %s after the label %r" % (role, label_text), timeout)


def text_of(acc):
    """What a control shows: its text for an edit, its name for a label or a button."""
    try:
        text = acc.queryText()
        return text.getText(0, -1)
    except NotImplementedError:
        return acc.name


def text_attributes(acc, offset=0):
    """The text attributes at offset ("family-name", "size", ...) as a dict."""
    spec = acc.queryText().getAttributes(offset)[0]
    attributes = {}
    for item in filter(None, spec.split(";")):
        key, _, value = item.partition(":")
        attributes[key.strip()] = value.strip().strip('"')
    return attributes


def has_state(acc, state_name):
    pyatspi = atspi()
    return getattr(pyatspi, "STATE_" + state_name.upper()) in acc.getState().getStates()


def is_enabled(acc):
    return has_state(acc, "sensitive")


def is_showing(acc):
    return has_state(acc, "showing")


def extents(acc):
    pyatspi = atspi()
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


# ---- keyboard and mouse, through the X server as a person's input ---------

def click(acc, button=1, repeat=1, holding=None):
    """A mouse click in the middle of the control (repeat=2: a double click)."""
    x, y, w, h = wait_for(lambda: (lambda e: e if e[2] > 0 and e[3] > 0 else None)(extents(acc)),
                          "a visible %s %r" % (acc.getRoleName(), label_of(acc)))
    click_at(x + w // 2, y + h // 2, button, repeat, holding)


def click_at(x, y, button=1, repeat=1, holding=None):
    """A click at a screen point; holding names a modifier key held down ("ctrl")."""
    down = ["keydown", holding] if holding else []
    up = ["keyup", holding] if holding else []
    run_tool(["xdotool"] + down + ["mousemove", str(x), str(y), "click", "--repeat", str(repeat),
                                   "--delay", "80", str(button)] + up)


def press(*keys):
    """Key presses by X key names: press("ctrl+c"), press("Return"), press("F1")."""
    run_tool(["xdotool", "key", "--delay", "30"] + list(keys))


def type_text(text):
    run_tool(["xdotool", "type", "--delay", "15", text])


def picture_of(acc, path, left_margin=0):
    """The screen's pixels of a control (less a margin on the left, where a
    blinking text cursor may be) as a PNG."""
    x, y, w, h = extents(acc)
    run_tool(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w - left_margin, h, x + left_margin, y),
              "+repage", path], timeout=15)
    return path


def pixels_differing(first, second):
    """How many pixels two pictures of the same size differ in."""
    done = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True,
                          timeout=15)
    if done.returncode not in (0, 1):
        raise RuntimeError("compare failed: " + done.stderr)
    return int(float(done.stderr.split()[0]))


def active_window_name():
    return run_tool(["xdotool", "getactivewindow", "getwindowname"]).strip()


def screenshot(path):
    """The whole screen as a PNG; a failed screenshot never hides the failure itself."""
    try:
        run_tool(["import", "-window", "root", path], timeout=15)
        return path
    except Exception as e:  # noqa: BLE001
        sys.stderr.write("screenshot %s failed: %s\n" % (path, e))
        return None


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
    with open(os.path.join(target, "vantrycd.ini"), "w") as f:
        f.write("[Vantry]\nAcrobat=%s\nPdfFiles=%s/\nSourceFiles=%s/\nLastIssue=2\n" % (reader, pdf, disks))
    _collection = target
    return target


class Program:
    """The built program started on a collection, with the accessibility
    bridge on; stop() ends it by its id."""

    def __init__(self, directory, out_dir, arguments=()):
        self.out_dir = out_dir
        env = dict(session().env)
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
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
        self.program = Program(collection(), self.out_dir, self.arguments)
        self.addCleanup(self.program.stop)
        self.main = self.program.window(MAIN_TITLE, timeout=15)
        # Keys go to the active window: the main window once the splash has gone.
        wait_for(lambda: has_state(self.main, "active"), "the main window active")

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
        box = wait_for(lambda: next((w for w in self.program.windows() if w.name == title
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
