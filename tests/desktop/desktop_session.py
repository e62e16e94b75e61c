"""The desktop session of the black-box tier: Xvfb on a free display, Openbox,
a D-Bus session with the accessibility bus, started once for the run and ended
by their ids (and a screen of another size with its own Openbox for the
scenarios that ask for one); waits with a time limit, and the tools run with one."""

import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD_DIR = os.path.abspath(os.environ.get("VANTRY_BUILD_DIR", os.path.join(HERE, "..", "..", "build")))
OUTPUT_DIR = os.path.abspath(os.environ.get("VANTRY_DESKTOP_OUTPUT", os.path.join(BUILD_DIR, "desktop-tests")))

# Time limits in seconds. A scenario that runs longer is stopped and fails.
WAIT_SECONDS = 5.0
SCENARIO_SECONDS = 60
POLL_SECONDS = 0.05
STOP_SECONDS = 5.0
# The screen a scenario runs on unless it asks for another (DesktopTest.screen_size).
DEFAULT_SCREEN = "1280x1024"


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
        self.screens = {}  # size -> display

    def start(self):
        become_subreaper()
        os.makedirs(OUTPUT_DIR, exist_ok=True)
        self.log = open(os.path.join(OUTPUT_DIR, "session.log"), "w")
        self.display = self._xvfb(DEFAULT_SCREEN)
        self.env["DISPLAY"] = self.display
        for key in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
            self.env.pop(key, None)

        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=self.log, env=self.env)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._read_line(bus.stdout.fileno(), "the D-Bus session address")

        self.processes.append(subprocess.Popen([at_spi_bus_launcher(), "--launch-immediately"],
                                               stdout=self.log, stderr=self.log, env=self.env))
        wait_for(lambda: run_tool(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                   "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env),
                 "the accessibility bus")
        self._openbox(self.display)
        self.screens[DEFAULT_SCREEN] = self.display

        # pyatspi finds the bus through these when it is first imported.
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]

    def screen(self, size):
        """The display of a screen of this size ("800x600") with its own
        Openbox, on the same buses; started on first use, kept for the run."""
        if size not in self.screens:
            display = self._xvfb(size)
            self._openbox(display)
            self.screens[size] = display
        return self.screens[size]

    def use_screen(self, size):
        """Points the program's environment and the X tools at the screen of this size."""
        self.env["DISPLAY"] = self.screen(size)

    def _xvfb(self, size):
        read_end, write_end = os.pipe()
        self.processes.append(subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                                                "-nolisten", "tcp", "-noreset"],
                                               pass_fds=(write_end,), stdout=self.log, stderr=self.log))
        os.close(write_end)
        display = ":" + self._read_line(read_end, "Xvfb's display number")
        os.close(read_end)
        return display

    def _openbox(self, display):
        env = dict(self.env, DISPLAY=display)
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], stdout=self.log, stderr=self.log,
                                               env=env))
        wait_for(lambda: "window id" in run_tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env),
                 "Openbox on %s" % display)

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
