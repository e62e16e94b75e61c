"""Every window inside a small screen (800 x 600) and inside a large one at
scale factor 2, frame and title bar included. The program runs on a screen of
its own here, without the accessibility bus: the windows are found by their
titles and measured with the X tools, and opened by keys."""
import os
import re
import subprocess
import unittest

import desktop


class Screen:
    """Xvfb of the given size with Openbox, ended by their ids."""

    def __init__(self, size, out_dir):
        self.processes = []
        log = open(os.path.join(out_dir, "screen.log"), "w")
        read_end, write_end = os.pipe()
        self.processes.append(subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                                                "-nolisten", "tcp"], pass_fds=(write_end,), stdout=log, stderr=log))
        os.close(write_end)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM")}
        self.env["DISPLAY"] = ":" + desktop.Session._read_line(read_end, "Xvfb's display number")
        os.close(read_end)
        self.processes.append(subprocess.Popen(["openbox", "--sm-disable"], stdout=log, stderr=log, env=self.env))
        desktop.wait_for(lambda: "window id" in self.tool(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), "Openbox")

    def tool(self, args):
        return desktop.run_tool(args, env=self.env)

    def window(self, title):
        """The id of the one visible window whose title begins so."""
        def probe():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title)],
                                 capture_output=True, text=True, timeout=10, env=self.env).stdout.split()
            return out[0] if len(out) == 1 else None
        return desktop.wait_for(probe, "a window %r" % title)

    def frame(self, window_id):
        """(x, y, width, height) of the window with its frame."""
        out = self.tool(["xwininfo", "-frame", "-id", window_id])
        value = {key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
                 for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
        x, y, w, h = (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"], value["Height"])
        # xwininfo measures the window inside Openbox's frame; the frame's own
        # edges are the window manager's _NET_FRAME_EXTENTS.
        extents = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)",
                            self.tool(["xprop", "-id", window_id, "_NET_FRAME_EXTENTS"]))
        left, right, top, bottom = (int(n) for n in extents.groups()) if extents else (0, 0, 0, 0)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def stop(self):
        for proc in reversed(self.processes):
            desktop.stop_process(proc)


class ScreensTest(unittest.TestCase):
    def check_every_window(self, size, scale):
        out_dir = os.path.join(desktop.OUTPUT_DIR, self.id())
        os.makedirs(out_dir, exist_ok=True)
        screen = Screen(size, out_dir)
        self.addCleanup(screen.stop)
        env = dict(screen.env, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=str(scale))
        log = open(os.path.join(out_dir, "program.log"), "w")
        self.addCleanup(log.close)
        program = subprocess.Popen([os.path.join(desktop.collection(), "vantry")], cwd=out_dir, env=env,
                                   stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(desktop.stop_process, program)
        width, height = (int(n) for n in size.split("x"))

        def inside(title):
            window_id = screen.window(title)

            def fits():
                x, y, w, h = screen.frame(window_id)
                return (x, y, w, h) if x >= 0 and y >= 0 and x + w <= width and y + h <= height else None
            try:
                desktop.wait_for(fits, "%s inside %s" % (title, size))
            except desktop.Timeout:
                screen.tool(["import", "-window", "root", os.path.join(out_dir, "failure.png")])
                raise desktop.Timeout("%s: frame %r still outside %s after %.0f s"
                                      % (title, screen.frame(window_id), size, desktop.WAIT_SECONDS))

        def press(*keys):
            screen.tool(["xdotool", "key", "--delay", "30"] + list(keys))

        inside("The Kalmora Article Index Database")
        press("alt+q")
        inside("Query Dialog")
        press("alt+s")  # SQL: the dialog grows
        inside("Query Dialog")
        press("Escape")
        press("alt+s")
        inside("Source and  Example Files")
        press("Down", "Return")  # the first file of the list
        inside("Source Viewer: ")
        press("F1")
        inside("Vantry Help")

    def test_small_screen(self):
        self.check_every_window("800x600", 1)

    def test_scale_factor_two(self):
        self.check_every_window("1280x1024", 2)
