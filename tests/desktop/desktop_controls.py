"""Finding, reading and driving controls from outside the program: the
accessible tree on the bus for what a control is and shows, the X server
(xdotool, ImageMagick) for keys, clicks and the screen's pixels."""

import re
import subprocess
import sys

from desktop_session import WAIT_SECONDS, atspi, run_tool, session, wait_for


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


def descendants(root, inside=None):
    """Every accessible below root, depth first, in the order of the window;
    with inside, only below the accessibles for which inside(acc) is true."""
    stack = [root]
    while stack:
        acc = stack.pop()
        if acc is None:
            continue
        yield acc
        try:
            if inside is None or inside(acc):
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
    listed = acc.queryText().getAttributes(offset)[0]
    attributes = {}
    for item in filter(None, listed.split(";")):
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


def pixels_differing(first, second, fuzz=None):
    """How many pixels two pictures of the same size differ in; with fuzz
    ("25%"), only those whose colours lie further apart than that."""
    done = subprocess.run(["compare", "-metric", "AE"] + (["-fuzz", fuzz] if fuzz else []) + [first, second, "null:"],
                          capture_output=True, text=True, timeout=15)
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


# ---- windows as the window manager has placed them ------------------------

def window_id(title):
    """The X id of the one visible window whose title begins so."""
    def probe():
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title)],
                             capture_output=True, text=True, timeout=10, env=session().env).stdout.split()
        return ids[0] if len(ids) == 1 else None
    return wait_for(probe, "one window %r" % title)


def window_frame(title):
    """(x, y, width, height) of the window with its title bar and frame, as the screen shows it."""
    window = window_id(title)
    out = run_tool(["xwininfo", "-frame", "-id", window])
    value = {key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
             for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    # xwininfo measures the window inside Openbox's frame; the frame's own
    # edges are the window manager's _NET_FRAME_EXTENTS.
    extents_seen = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)",
                             run_tool(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]))
    left, right, top, bottom = (int(n) for n in extents_seen.groups()) if extents_seen else (0, 0, 0, 0)
    return (value["Absolute upper-left X"] - left, value["Absolute upper-left Y"] - top,
            value["Width"] + left + right, value["Height"] + top + bottom)


def screen_size():
    """(width, height) of the screen the scenario runs on."""
    out = run_tool(["xdpyinfo"])
    width, height = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", out).groups()
    return int(width), int(height)
