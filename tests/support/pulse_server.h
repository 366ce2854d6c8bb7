// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A PulseAudio server of the test's own: a null sink as its only output, a private runtime
// folder, nothing of the machine's own sound set-up. Qt's audio back end connects to the server
// named by PULSE_SERVER, so set that before the first use of Qt Multimedia in the process.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#ifndef _WIN32
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include <csignal>
#include <memory>

namespace pellory::testing {

#ifdef _WIN32
// Under wine, Windows' sound goes to the server the lab that runs the tests started (a null sink
// whose monitor it records): there is nothing to start here.
class PulseServer {
public:
    bool start(QString*) { return true; }
    QString serverAddress() const { return qEnvironmentVariable("PULSE_SERVER"); }
    QString log() const { return {}; }
};
#else
class PulseServer {
public:
    // Starts the server and waits until it answers; `error` says why not, on failure.
    bool start(QString* error) {
        const QString binary = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (binary.isEmpty()) {
            *error =
                QStringLiteral("pulseaudio is missing: run scripts/setup.sh, which installs it");
            return false;
        }
        if (!dir_.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        QDir(dir_.path()).mkpath(QStringLiteral("pulse"));
        socket_ = dir_.filePath(QStringLiteral("pulse/native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_.filePath(QStringLiteral("pulse")));
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // Should the test itself be killed, the server and the recorder go with it.
        for (QProcess* process : {&server_, &recorder_})
            process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.setStandardOutputFile(dir_.filePath(QStringLiteral("pulseaudio.log")));
        QStringList args = {QStringLiteral("-n"),
                            QStringLiteral("--daemonize=no"),
                            QStringLiteral("--exit-idle-time=-1"),
                            QStringLiteral("--use-pid-file=no"),
                            QStringLiteral("--disallow-exit"),
                            QStringLiteral("-L"),
                            QStringLiteral("module-null-sink sink_name=lab"),
                            QStringLiteral("-L"),
                            QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") +
                                socket_};
        if (geteuid() == 0)
            args.prepend(QStringLiteral("--system=false"));
        server_.start(binary, args);
        if (!server_.waitForStarted(5000)) {
            *error = QStringLiteral("pulseaudio did not start");
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(socket_)) {
            if (server_.state() != QProcess::Running || waited.elapsed() > 10000) {
                *error = QStringLiteral("pulseaudio did not open its socket: ") + log();
                return false;
            }
            QThread::msleep(20);
        }
        // A null sink that nobody records renders far ahead in big steps, so a new stream may
        // wait most of a second for its first turn; a recorder of its monitor asking for a low
        // latency makes it render in small steps, as a sound card's clock would.
        const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
        if (parec.isEmpty()) {
            *error = QStringLiteral("parec is missing: run scripts/setup.sh, which installs it");
            return false;
        }
        QProcessEnvironment recorderEnv = env;
        recorderEnv.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        recorderEnv.remove(QStringLiteral("PULSE_RUNTIME_PATH"));
        recorder_.setProcessEnvironment(recorderEnv);
        QObject::connect(&recorder_, &QProcess::readyReadStandardOutput,
                         [this] { recorder_.readAllStandardOutput(); });
        recorder_.start(parec, {QStringLiteral("--server=") + socket_,
                                QStringLiteral("--device=lab.monitor"),
                                QStringLiteral("--latency-msec=10"), QStringLiteral("--raw")});
        if (!recorder_.waitForStarted(5000) || !recorder_.waitForReadyRead(5000)) {
            *error = QStringLiteral("parec records nothing: ") + log();
            return false;
        }
        return true;
    }

    QString serverAddress() const { return QStringLiteral("unix:") + socket_; }
    QString log() const {
        QFile file(dir_.filePath(QStringLiteral("pulseaudio.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    ~PulseServer() {
        for (QProcess* process : {&recorder_, &server_}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(1000);
        }
    }

private:
    QTemporaryDir dir_;
    QString socket_;
    QProcess server_;
    QProcess recorder_;
};
#endif

} // namespace pellory::testing
