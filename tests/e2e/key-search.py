#!/usr/bin/python3
"""The key search as a learner tries it, in the real windows: a key typed in
a burst is found within seconds and told in bits; a key typed slowly is not
found within the limit, and while the search runs on every core both windows
answer at once. Abbrechen stops it; a new key and a new pass make its result
stale. Prints FAIL lines and exits 1 on a fault; the shell script around it
checks that the program lives and prints nothing."""
import re
import subprocess
import sys
import time

from atspi_session import (descendants, expect, fault, faults, find, key, press, pump, text_of,
                           wait_for, window)

MAIN = "Tambrel - Kolvane"
SEARCH = "Schl\u00fcssel suchen"
artifacts = sys.argv[1] if len(sys.argv) > 1 else "."


def said(label):
    """A label's words where its name is its caption: its description."""
    return label.description or ""


def activate(title):
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title,
                    "windowactivate", "--sync"], check=True, stdout=subprocess.DEVNULL)
    pump(0.3)


def screenshot(name):
    subprocess.run(["import", "-window", "root", "%s/%s.png" % (artifacts, name)], check=False)


def generate_key(delay_ms):
    """64 presses in the key dialog, delay_ms apart."""
    activate(MAIN)
    key("alt+s")
    if wait_for(10, lambda: window("Schl\u00fcsselgenerierung")) is None:
        fault("no key dialog")
        return
    began = time.monotonic()
    subprocess.run(["xdotool", "type", "--delay", str(delay_ms), "x" * 64], check=True)
    print("64 presses in %.1f s" % (time.monotonic() - began))
    expect(wait_for(5, lambda: window("Schl\u00fcsselgenerierung") is None),
           "the key dialog did not close after 64 presses")


def main():
    main_window = wait_for(20, lambda: window(MAIN))
    if main_window is None:
        fault("the main window did not appear on the accessibility bus")
        return
    start = find(main_window, "push button", "IDEA starten")
    memo1 = find(main_window, "text", "Klartext")
    if start is None or memo1 is None:
        fault("no button IDEA starten or no Memo1")
        return
    memo1.queryComponent().grabFocus()
    pump(0.3)
    subprocess.run(["xdotool", "type", "--delay", "10", "Lieber Leser, hier ist mein Brief."],
                   check=True)

    # A burst: 64 presses within a second or so cross at most a second or two.
    generate_key(10)
    press(start)
    activate(MAIN)
    key("ctrl+f")
    search = wait_for(10, lambda: window(SEARCH))
    if search is None:
        fault("Ctrl+F opens no window %s" % SEARCH)
        return
    go = find(search, "push button", "Suchen")
    cancel = find(search, "push button", "Abbrechen")
    result = find(search, "label", "Ergebnis")
    spin = find(search, "spin button")
    if None in (go, cancel, result, spin):
        fault("the search window lacks a control: %r" % [go, cancel, result, spin])
        return
    press(go)
    found = wait_for(20, lambda: "Gefunden" in said(result))
    expect(found and "Bit statt 128" in said(result),
           "the burst's key is not found, or not told in bits: %r" % said(result))
    screenshot("key-search-found")

    # Slowly: a press every quarter second or so, some 16 s of typing that
    # cross as many whole seconds, a key far down the order. A new key makes
    # the result stale.
    generate_key(500)
    expect(wait_for(5, lambda: "Veraltet: Seither gilt ein neuer Schl\u00fcssel" in
                    said(result)), "a new key leaves the result as it was: %r"
           % said(result))
    press(start)
    spin.queryValue().currentValue = 4
    pump(0.3)
    press(go)

    # While it runs on every core, both windows answer within a fraction of
    # a second, and the search window's clock goes on.
    clock = re.compile(r"^\d+,\d s$")
    times, slowest = set(), 0.0
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        asked = time.monotonic()
        text_of(memo1)
        labels = [c for c in labels_of(search) if clock.match(c.name or "")]
        slowest = max(slowest, time.monotonic() - asked)
        times.update(label.name for label in labels)
        pump(0.2)
    expect(slowest < 1.0, "a window took %.2f s to answer during the search" % slowest)
    expect(len(times) >= 3, "the search window's clock did not go on: %r" % sorted(times))
    activate(MAIN)
    key("F1")
    expect(wait_for(3, lambda: window("Kolvane \u2013 Hilfe")) is not None,
           "the main window did not open its help during the search")
    key("Escape")
    screenshot("key-search-running")
    not_found = wait_for(15, lambda: "Nicht gefunden" in said(result))
    expect(not_found and "%" in said(result),
           "the slow key's search does not end as not found with its share: %r"
           % said(result))
    screenshot("key-search-not-found")

    # Abbrechen, and a new pass during a search.
    press(go)
    pump(0.5)
    press(cancel)
    expect(wait_for(5, lambda: said(result).startswith("Abgebrochen")),
           "Abbrechen does not stop the search: %r" % said(result))
    press(go)
    pump(0.5)
    press(start)
    expect(wait_for(5, lambda: "Veraltet: Seither gab es einen neuen Lauf" in said(result)),
           "a new pass leaves a running search as it was: %r" % said(result))


def labels_of(node):
    for child in descendants(node):
        try:
            if child.getRoleName() == "label":
                yield child
        except Exception:
            continue


if __name__ == "__main__":
    main()
    sys.exit(1 if faults else 0)
