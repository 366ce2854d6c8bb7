// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up yardstick: a Qt Widgets program that shows one main window and runs.
// With --text (the yardstick) its window shows one line of text, which makes it set up the fonts
// as any window that draws text must; without, the empty window is a diagnosis.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Empty"));
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        window.setCentralWidget(new QLabel(QStringLiteral("One line of text")));
    window.show();
    return QApplication::exec();
}
