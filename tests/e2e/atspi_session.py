"""What the real-window sessions share to drive the program through AT-SPI,
as a screen reader does, and xdotool: finding its windows and controls,
pressing them, keys, and the faults found. A session imports it, records
faults with expect() and exits with 1 when there are any."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

faults = []


def fault(message):
    faults.append(message)
    print("FAIL: " + message, file=sys.stderr)


def expect(condition, message):
    if not condition:
        fault(message)


def pump(seconds):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def wait_for(seconds, find):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump(0.1)
        found = find()
        if found:
            return found
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and "Kolvane" in (app.name or ""):
            return app
    return None


def descendants(node):
    try:
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(node, role=None, name=None):
    for child in descendants(node):
        try:
            if (role is None or child.getRoleName() == role) and (
                name is None or child.name == name
            ):
                return child
        except Exception:
            continue
    return None


def window(title):
    app = application()
    if app is None:
        return None
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == title:
            return child
    return None


def text_of(node):
    """What a control's text interface holds; None where it has none."""
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return None


def showing(node):
    try:
        return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
    pump(0.2)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
    pump(0.2)


def press(button):
    try:
        action = button.queryAction()
    except Exception:
        fault("%r answers no action" % button)
        return
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            break
    else:
        action.doAction(0)
    pump(0.5)
