#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The layer check on small made-up source trees, so that it cannot pass by finding nothing."""

import io
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

WIDGETS = {"QWidget", "QLabel", "QApplication"}


def make_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, "src", rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)


def run(files, known=()):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files)
        out = io.StringIO()
        status = check_layers.check(root, known=list(known), widgets=WIDGETS, out=out)
        return status, out.getvalue()


BASE = {
    "platform/text.h": "#pragma once\n#include <QString>\n",
    "platform/window_box.h": "#pragma once\n#include <QWidget>\n",
    "platform/window_box_user.h": '#pragma once\n#include "window_box.h"\n',
    "resources/catalogue.h": "#pragma once\n",
    "cards/deck.h": '#pragma once\n#include "platform/text.h"\n',
    "dice/dice.h": "#pragma once\n",
    "app/main_window.h": '#pragma once\n#include "cards/deck.h"\n',
}


class LayerCheck(unittest.TestCase):
    # (what, extra files, known list, passes, a text the report must hold)
    CASES = [
        ("allowed includes pass", {
            "cards/deck.cpp": '#include "deck.h"\n#include "platform/text.h"\n',
            "app/main.cpp": '#include "app/main_window.h"\n#include <QApplication>\n',
            "wire/frame.h": '#pragma once\n#include "platform/text.h"\n#include <QByteArray>\n',
        }, [], True, "layers kept"),
        ("platform including resources fails", {
            "platform/box.cpp": '#include "resources/catalogue.h"\n',
        }, [], False, "src/platform/box.cpp:1: includes resources/catalogue.h: breaks the layer"),
        ("a path beside the file is resolved", {
            "platform/box.cpp": '\n#include "../dice/dice.h"\n',
        }, [], False, "src/platform/box.cpp:2: includes dice/dice.h: breaks the layer"),
        ("a header made at build time counts by its written path", {
            "platform/box.cpp": '#include "resources/generated_art.h"\n',
        }, [], False, "includes resources/generated_art.h: breaks the layer"),
        ("cards including dice fails", {
            "cards/table.cpp": '#include "dice/dice.h"\n',
        }, [], False, "src/cards/table.cpp:1: includes dice/dice.h"),
        ("dice including cards fails", {
            "dice/table.cpp": '#  include "cards/deck.h"\n',
        }, [], False, "src/dice/table.cpp:1: includes cards/deck.h"),
        ("only app includes app", {
            "share/chat.cpp": '#include "app/main_window.h"\n',
        }, [], False, "src/share must not include app/"),
        ("the wire without widget headers", {
            "wire/frame.cpp": '#include <QLabel>\n',
        }, [], False, "src/wire/frame.cpp:1: includes QLabel"),
        ("the wire without the QtWidgets folder", {
            "wire/frame.cpp": '#include <QtWidgets/QPushButton>\n',
        }, [], False, "includes QtWidgets/QPushButton"),
        ("the wire without platform files that need widgets, at any depth", {
            "wire/frame.cpp": '#include "platform/window_box_user.h"\n',
        }, [], False, "includes platform/window_box_user.h"),
        ("a known break is reported and passes", {
            "platform/box.cpp": '#include "resources/catalogue.h"\n',
        }, [("platform/box.cpp", "resources/catalogue.h", "resources/")], True,
            "known, being removed"),
        ("a known break that is gone fails", {
        }, [("platform/box.cpp", "resources/catalogue.h", "resources/")], False,
            "src/platform/box.cpp no longer includes resources/catalogue.h"),
        ("a known break beside a new one fails", {
            "platform/box.cpp": '#include "resources/catalogue.h"\n#include "router/r.h"\n',
            "router/r.h": "#pragma once\n",
        }, [("platform/box.cpp", "resources/catalogue.h", "resources/")], False,
            "includes router/r.h: breaks the layer"),
    ]

    def test_cases(self):
        for what, extra, known, passes, text in self.CASES:
            with self.subTest(what):
                status, report = run({**BASE, **extra}, known)
                self.assertEqual(status == 0, passes, report)
                self.assertIn(text, report)

    def test_command_fails_on_a_break(self):
        # The way the suite runs it: its status, not only its words.
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {**BASE, "dice/roll.cpp": '#include "cards/deck.h"\n'})
            done = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
        self.assertNotEqual(done.returncode, 0, done.stdout)
        self.assertIn("src/dice/roll.cpp:1: includes cards/deck.h", done.stdout)

    def test_todays_known_breaks_name_real_rules(self):
        # Each entry of today's list is a break one of the rules can report.
        prefixes = {prefix for _, prefix, _ in check_layers.FORBIDDEN}
        for rel, included, prefix in check_layers.KNOWN:
            with self.subTest(rel):
                self.assertIn(prefix, prefixes)
                self.assertTrue(included.startswith(prefix))


if __name__ == "__main__":
    unittest.main()
