#!/usr/bin/python3
"""The program as a screen reader meets it, through AT-SPI: a listener for
text changes runs, as every reader's does, while a learner makes a pass,
generates a key, opens the help and the picture window. Walks the tree as a
reader does and checks roles, names and descriptions. Prints FAIL lines and
exits 1 on a fault; the shell script around it checks that the program lives."""
import subprocess
import sys

import pyatspi

from atspi_session import (application, descendants, expect, fault, faults, find, key, press,
                           pump, showing, text_of, type_text, wait_for, window)

heard = {"text": 0, "name": 0, "description": 0}


def on_event(event):
    # Reading what the event says, as a reader does, makes the program
    # answer queries about the object at that moment.
    try:
        source = event.source
        kind = event.type
        if kind.startswith("object:text-changed"):
            heard["text"] += 1
            source.queryText().characterCount
        elif kind.startswith("object:property-change:accessible-name"):
            heard["name"] += 1
        elif kind.startswith("object:property-change:accessible-description"):
            heard["description"] += 1
        source.name
    except Exception:  # an object gone meanwhile is no fault of the reader's
        pass


def main():
    for kind in (
        "object:text-changed",
        "object:text-caret-moved",
        "object:property-change:accessible-name",
        "object:property-change:accessible-description",
        "object:state-changed:focused",
    ):
        pyatspi.Registry.registerEventListener(on_event, kind)

    main_window = wait_for(20, lambda: window("Tambrel - Kolvane"))
    if main_window is None:
        fault("the main window did not appear on the accessibility bus")
        return
    expect(main_window.getRoleName() == "frame",
           "the main window is a %s, not a frame" % main_window.getRoleName())

    # A pass with an empty plaintext, then with a text typed into it.
    start = find(main_window, "push button", "IDEA starten")
    if start is None:
        fault("no button IDEA starten")
        return
    press(start)
    memo1 = find(main_window, "text", "Klartext")
    if memo1 is not None:
        memo1.queryComponent().grabFocus()
        pump(0.3)
    type_text("ABCDEFGHABCDEFGH!")
    key("alt+i")
    pump(1)
    press(start)
    expect(application() is not None, "the program is gone after a pass")

    # The hex memo tells the block under its caret.
    hex_memo = find(main_window, "text", "Chiffretext (hexadezimale Ausgabe)")
    expect(hex_memo is not None, "no hex memo named by its caption")
    if hex_memo is not None:
        hex_memo.queryComponent().grabFocus()
        pump(0.3)
        key("ctrl+Home")
        expect("Block 1 von 3" in hex_memo.description,
               "the hex memo does not tell the block under its caret: %r" % hex_memo.description)

    # A key from 64 presses: the counter is the focused object and its changes
    # are heard.
    generate = find(main_window, "push button", "Schl\u00fcssel generieren")
    key("alt+s")
    dialog = wait_for(10, lambda: window("Schl\u00fcsselgenerierung"))
    expect(dialog is not None and dialog.getRoleName() == "dialog", "no key dialog")
    if dialog is not None:
        descriptions_before = heard["description"]
        for _ in range(5):
            type_text("x")
        focused = next((c for c in [dialog, *descendants(dialog)]
                        if c.getState().contains(pyatspi.STATE_FOCUSED)), None)
        expect(focused is not None, "nothing in the key dialog has the focus")
        if focused is not None:
            expect("Noch 59 " in focused.description,
                   "the focused object of the key dialog does not count: %r"
                   % focused.description)
        expect(heard["description"] > descriptions_before, "the count's changes are not heard")
        for _ in range(59):
            subprocess.run(["xdotool", "type", "--delay", "10", "x"], check=True)
        pump(1)
        expect(window("Schl\u00fcsselgenerierung") is None, "the key dialog did not close")
    if generate is not None:
        expect("Bitpaare" in generate.description,
               "Schl\u00fcssel generieren does not tell the key's strength")

    # The help, as a document with a name, its legend said in words, and no
    # frame marker of its tables in what the reader reads or hears.
    markers = []

    def on_help_text(event):
        if any(c in str(event.any_data or "") for c in "\ufdd0\ufdd1"):
            markers.append(event.type)

    pyatspi.Registry.registerEventListener(on_help_text, "object:text-changed")
    key("F1")
    help_window = wait_for(10, lambda: window("Kolvane \u2013 Hilfe"))
    expect(help_window is not None and help_window.getRoleName() == "frame", "no help frame")
    if help_window is not None:
        viewer = find(help_window, "document text") or find(help_window, "document frame")
        expect(viewer is not None and viewer.name, "the help viewer is no named document")
        if viewer is not None:
            text = viewer.queryText()
            read = text.getText(0, text.characterCount)
            expect("Im Beispiel: zwei gleiche Bl\u00f6cke" in read,
                   "the legend's samples are not said in words")
            expect(not any(c in read for c in "\ufdd0\ufdd1"),
                   "the help's text carries frame markers")
        key("Escape")
        expect(wait_for(5, lambda: not showing(window("Kolvane \u2013 Hilfe"))),
               "Escape does not close the help")
    pump(0.5)
    expect(not markers, "text changes carry frame markers: %r" % markers)
    pyatspi.Registry.deregisterEventListener(on_help_text, "object:text-changed")

    # The picture window: its pictures named by their captions and linked to
    # them, described by what they show; the vector and the status lines as
    # text; the controls described; a step of the arrow keys told by the
    # focused picture; Escape on a picture closes the window.
    key("alt+b")
    picture = wait_for(10, lambda: window("ECB im Bild"))
    expect(picture is not None and picture.getRoleName() == "frame", "no picture frame")
    if picture is not None:
        images = {}
        for child in descendants(picture):
            try:
                if child.getRoleName() in ("image", "graphic", "picture"):
                    images[child.name] = child
                    expect(child.description, "picture %r has no description" % child.name)
            except Exception:
                continue
        expect(len(images) >= 3 and "" not in images, "the pictures are not named: %r" % images)
        for name, image in images.items():
            captions = [relation.getTarget(i).name
                        for relation in image.getRelationSet()
                        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                        for i in range(relation.getNTargets())]
            expect(name in captions, "picture %r is not labelled by its caption" % name)

        cbc = images.get("IDEA im CBC-Modus")
        vector = next((c for c in descendants(cbc) if (c.name or "").startswith("IV: ")),
                      None) if cbc is not None else None
        expect(vector is not None and text_of(vector) == vector.name,
               "the vector is not in the tree as text")
        status = next((c for c in descendants(picture)
                       if c.getRoleName() == "label" and (c.name or "").startswith("Zeigen Sie")),
                      None)
        expect(status is not None and "Pfeiltasten" in (text_of(status) or ""),
               "the status line is no text that names the arrow keys")
        for role, name in (("push button", "\u00d6ffnen \u2026"),
                           ("push button", "Speichern \u2026"), ("push button", "Hilfe"),
                           ("combo box", None)):
            control = find(picture, role, name)
            expect(control is not None and control.description,
                   "%s %r has no description" % (role, name))

        ecb = images.get("IDEA im ECB-Modus")
        if ecb is not None:
            told = []

            def on_description(event):
                try:
                    if event.source.name == "IDEA im ECB-Modus":
                        told.append(event.source.description)
                except Exception:
                    pass

            kind = "object:property-change:accessible-description"
            pyatspi.Registry.registerEventListener(on_description, kind)
            ecb.queryComponent().grabFocus()
            pump(0.3)
            key("Right")
            pump(0.3)
            expect(ecb.getState().contains(pyatspi.STATE_FOCUSED), "the ECB picture has no focus")
            expect(ecb.description.startswith("Block 1 von"),
                   "the focused picture does not tell the pointed block: %r" % ecb.description)
            expect(any(d.startswith("Block 1 von") for d in told),
                   "the pointed block is not heard from the focused picture: %r" % told)
            pyatspi.Registry.deregisterEventListener(on_description, kind)
        key("Escape")
        expect(wait_for(5, lambda: window("ECB im Bild") is None),
               "Escape on a picture does not close the picture window")

    pump(1)
    expect(application() is not None, "the program is gone at the end")
    expect(heard["text"] > 0, "no text change was heard")


if __name__ == "__main__":
    main()
    sys.exit(1 if faults else 0)
