// SPDX-License-Identifier: GPL-3.0-or-later
// One QApplication for every test program: the window and dialog tests need it, and the socket
// tests need its event loop.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quornix"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
