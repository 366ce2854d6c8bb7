// SPDX-License-Identifier: GPL-3.0-or-later
// What the Windows build leans on beyond Qt's own start-up: the posix thread model behind
// std::thread and QThread, and Qt's event loop across threads, checked by GoogleTest under wine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

TEST(Toolchain, StdThreadsRunAndJoin) {
    std::atomic<int> sum{0};
    std::thread a([&] { sum += 1; });
    std::thread b([&] { sum += 2; });
    a.join();
    b.join();
    EXPECT_EQ(sum.load(), 3);
}

TEST(Toolchain, QueuedCallFromAWorkerThreadReachesTheMainLoop) {
    int argc = 1;
    char name[] = "toolchain_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const Qt::HANDLE mainThread = QThread::currentThreadId();
    Qt::HANDLE ranOn = nullptr;
    QThread* worker = QThread::create([&] {
        QMetaObject::invokeMethod(
            &app,
            [&] {
                ranOn = QThread::currentThreadId();
                app.quit();
            },
            Qt::QueuedConnection);
    });
    worker->start();
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    app.exec();
    worker->wait();
    delete worker;
    EXPECT_EQ(ranOn, mainThread);
}
