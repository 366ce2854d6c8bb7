#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that the sources keep their layers: which folder of src/ may include what.

    check_layers.py SOURCE_ROOT

Every #include of every file under SOURCE_ROOT/src is read. A project include ("text.h",
"resources/catalogue.h") is resolved as the compiler would, beside the including file first and
then from src/, and named by its path under src/; a system include (<QWidget>) keeps its name.
Each is held against FORBIDDEN. A break that is in KNOWN is printed as known and does not fail;
any other break fails, and so does an entry of KNOWN that no longer happens, so that the list
only shrinks.
"""

import os
import re
import sys

# Headers of Qt Widgets beyond the QtWidgets/ folder itself: the class headers a file may include
# by their bare name. The installed QtWidgets folder is read as well, when there is one.
WIDGET_CLASSES = {
    "QAbstractButton", "QAbstractItemView", "QAbstractScrollArea", "QAbstractSlider",
    "QAbstractSpinBox", "QAction", "QActionGroup", "QApplication", "QBoxLayout", "QButtonGroup",
    "QCheckBox", "QComboBox", "QDialog", "QDialogButtonBox", "QDockWidget", "QFileDialog",
    "QFormLayout", "QFrame", "QGraphicsView", "QGridLayout", "QGroupBox", "QHBoxLayout",
    "QInputDialog", "QLabel", "QLayout", "QLineEdit", "QListView", "QListWidget", "QMainWindow",
    "QMenu", "QMenuBar", "QMessageBox", "QPlainTextEdit", "QProgressBar", "QPushButton",
    "QRadioButton", "QScrollArea", "QScrollBar", "QSizePolicy", "QSlider", "QSpacerItem",
    "QSpinBox", "QSplitter", "QStackedWidget", "QStatusBar", "QStyle", "QStyleOption",
    "QSystemTrayIcon", "QTabWidget", "QTableView", "QTableWidget", "QTextBrowser", "QTextEdit",
    "QToolBar", "QToolButton", "QToolTip", "QTreeView", "QTreeWidget", "QVBoxLayout", "QWidget",
    "QtWidgets",
}
QT_INCLUDE_DIRS = ["/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6",
                   "/usr/include/qt6"]

# Whoever includes a widget header (or a project file that does, at any depth) needs widgets.
WIDGETS = "a Qt Widgets header, or a file that needs one"

# (folder under src/, what it must not include, why). A prefix ending in "/" is a folder under
# src/; WIDGETS is the rule above. A folder of "*" means every folder of src/ except `except`.
FORBIDDEN = [
    ("platform", "resources/", "the platform knows nothing of the program above it"),
    ("platform", "cards/", "the platform knows nothing of the program above it"),
    ("platform", "dice/", "the platform knows nothing of the program above it"),
    ("platform", "session/", "the platform knows nothing of the program above it"),
    ("platform", "app/", "the platform knows nothing of the program above it"),
    ("platform", "share/", "the platform knows nothing of the program above it"),
    ("platform", "router/", "the platform knows nothing of the program above it"),
    ("platform", "table/", "the platform knows nothing of the program above it"),
    ("cards", "dice/", "cards and dice are separate games"),
    ("dice", "cards/", "cards and dice are separate games"),
    ("*!app", "app/", "only the program itself includes app/"),
    ("wire", WIDGETS, "the wire format builds without a window"),
]

# Breaks that are being removed: (including file under src/, included file, forbidden prefix).
# Remove an entry with the include it names; a new break is never added here. None is left.
KNOWN = []

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl")


def widget_headers():
    names = set(WIDGET_CLASSES)
    for base in QT_INCLUDE_DIRS:
        folder = os.path.join(base, "QtWidgets")
        if os.path.isdir(folder):
            names.update(n for n in os.listdir(folder) if re.fullmatch(r"Q[A-Za-z]+", n))
            break
    return names


def is_widget_header(name, widgets):
    return name.startswith("QtWidgets/") or name in widgets


def read_includes(src):
    """{path under src/: [(line, written, resolved or None, system)]} for every source."""
    files = {}
    for folder, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            found = []
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quote, written = match.groups()
                    resolved = None
                    candidates = [os.path.join(folder, written)] if quote == '"' else []
                    candidates.append(os.path.join(src, written))
                    for candidate in candidates:
                        if os.path.isfile(candidate):
                            resolved = os.path.relpath(os.path.normpath(candidate), src)
                            resolved = resolved.replace(os.sep, "/")
                            break
                    if resolved is not None and resolved.startswith("../"):
                        resolved = None
                    found.append((number, written, resolved, resolved is None))
            files[rel] = found
    return files


def needing_widgets(files, widgets):
    """The project files that include a widget header, directly or through others."""
    needs = {rel for rel, includes in files.items()
             if any(system and is_widget_header(written, widgets)
                    for _, written, _, system in includes)}
    grew = True
    while grew:
        grew = False
        for rel, includes in files.items():
            if rel not in needs and any(r in needs for _, _, r, _ in includes if r):
                needs.add(rel)
                grew = True
    return needs


def applies(folder_rule, rel):
    top = rel.split("/", 1)[0]
    if folder_rule.startswith("*!"):
        return "/" in rel and top != folder_rule[2:]
    return "/" in rel and top == folder_rule


def breaks(files, widgets):
    """[(file, line, included, rule prefix, why)] for every include that breaks a layer."""
    needs = needing_widgets(files, widgets)
    found = []
    for rel in sorted(files):
        for number, written, resolved, system in files[rel]:
            for folder_rule, prefix, why in FORBIDDEN:
                if not applies(folder_rule, rel):
                    continue
                if prefix == WIDGETS:
                    hit = (is_widget_header(written, widgets) if system else resolved in needs)
                else:
                    # A header made at build time is not in the tree: its written path counts.
                    hit = (resolved or written).startswith(prefix)
                if hit:
                    found.append((rel, number, resolved or written, prefix, why))
    return found


def check(root, known=None, widgets=None, out=sys.stdout):
    """Prints each break; returns 0 when every break is known and every known one still is."""
    known = KNOWN if known is None else known
    widgets = widget_headers() if widgets is None else widgets
    src = os.path.join(root, "src")
    if not os.path.isdir(src):
        print("no src/ under %s" % root, file=out)
        return 1
    files = read_includes(src)
    failed = False
    seen = set()
    for rel, number, included, prefix, why in breaks(files, widgets):
        rule = "src/%s must not include %s: %s" % (rel.split("/", 1)[0], prefix, why)
        key = (rel, included, prefix)
        if key in known:
            seen.add(key)
            print("src/%s:%d: includes %s (%s): known, being removed" % (rel, number, included,
                                                                          rule), file=out)
        else:
            failed = True
            print("src/%s:%d: includes %s: breaks the layer: %s" % (rel, number, included, rule),
                  file=out)
    for rel, included, prefix in known:
        if (rel, included, prefix) not in seen:
            failed = True
            print("src/%s no longer includes %s: take it off the known list in %s" % (
                rel, included, os.path.abspath(__file__)), file=out)
    print("%d files read; %s" % (len(files), "layers broken" if failed else "layers kept"),
          file=out)
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: %s SOURCE_ROOT" % sys.argv[0], file=sys.stderr)
        sys.exit(2)
    sys.exit(check(sys.argv[1]))
