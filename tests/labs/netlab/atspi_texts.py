#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the text boxes of one running program over AT-SPI, as a screen reader would.

    atspi_texts.py PID          prints JSON: a list of {"y", "height", "editable", "text"}, one
                                per object with a Text interface, top to bottom on the screen
    atspi_texts.py PID --boxes  prints JSON: {window name: [texts of its labels and fields]} for each window
                                of the program other than the main one (message boxes, dialogs)

Needs the session bus of the program (DBUS_SESSION_BUS_ADDRESS) and DISPLAY in its environment.
Exit status 1 with the reason on stderr when the program is not on the accessibility bus.
"""

import json
import sys
import time

import pyatspi


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def texts_under(node, found, depth=0):
    if node is None or depth > 40:
        return
    try:
        text = node.queryText()
    except NotImplementedError:
        text = None
    if text is not None and node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
                                               pyatspi.ROLE_PARAGRAPH, pyatspi.ROLE_DOCUMENT_TEXT):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        found.append({
            "y": extents.y,
            "height": extents.height,
            "editable": node.getState().contains(pyatspi.STATE_EDITABLE),
            "text": text.getText(0, -1),
        })
    for index in range(node.childCount):
        texts_under(node.getChildAtIndex(index), found, depth + 1)


def labels_under(node, found, depth=0):
    if node is None or depth > 40:
        return
    if node.getRole() == pyatspi.ROLE_LABEL and len(node.name) > 1:
        found.append(node.name)
    elif node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
        try:
            found.append(node.queryText().getText(0, -1))
        except NotImplementedError:
            pass
    for index in range(node.childCount):
        labels_under(node.getChildAtIndex(index), found, depth + 1)


def main():
    pid = int(sys.argv[1])
    app = None
    deadline = time.monotonic() + 20
    while app is None and time.monotonic() < deadline:
        app = application_of(pid)
        if app is None:
            time.sleep(0.5)
    if app is None:
        print(f"process {pid} is not on the accessibility bus", file=sys.stderr)
        sys.exit(1)
    if sys.argv[2:] == ["--boxes"]:
        boxes = {}
        for index in range(app.childCount):
            window = app.getChildAtIndex(index)
            if window is not None and window.name != "Pellory  2.11":
                labels_under(window, boxes.setdefault(window.name, []))
        json.dump(boxes, sys.stdout, ensure_ascii=False)
        return
    found = []
    texts_under(app, found)
    found.sort(key=lambda t: t["y"])
    json.dump(found, sys.stdout)


if __name__ == "__main__":
    main()
