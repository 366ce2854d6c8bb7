// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the way the game does: a widget window on the Windows platform plugin, then a tone through
// an audio sink whose format (22050 Hz mono, 16 bit) is not the device's own, so that the sound
// goes through Media Foundation's resampler. Everything it sees, Qt's messages included, goes to
// the file named on its command line: under wine nothing else shows.
#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QMediaDevices>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

QFile* report = nullptr;

void line(const QString& text) {
    report->write(text.toUtf8() + '\n');
    report->flush();
}

void toReport(QtMsgType, const QMessageLogContext&, const QString& message) {
    line(QStringLiteral("qt: ") + message);
}

QByteArray tone(int rate, int milliseconds) {
    const int frames = rate * milliseconds / 1000;
    QByteArray samples(frames * int(sizeof(std::int16_t)), Qt::Uninitialized);
    auto* out = reinterpret_cast<std::int16_t*>(samples.data());
    for (int i = 0; i < frames; ++i)
        out[i] = std::int16_t(16000 * std::sin(2 * M_PI * 440.0 * i / rate));
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_and_sound REPORT-FILE\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    report = &file;
    qInstallMessageHandler(toReport);

    QApplication app(argc, argv);
    line(QStringLiteral("platform: ") + QGuiApplication::platformName());
    line(QStringLiteral("style: ") + app.style()->name());

    QLabel label(QStringLiteral("Pellory on Windows"));
    label.resize(320, 120);
    label.show();

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        line(QStringLiteral("audio: no output device"));
        return 1;
    }
    const QAudioFormat mix = device.preferredFormat();
    line(QStringLiteral("audio device: %1 (%2 Hz, %3 channels)")
             .arg(device.description())
             .arg(mix.sampleRate())
             .arg(mix.channelCount()));

    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    QByteArray samples = tone(format.sampleRate(), 1500);
    QBuffer buffer(&samples);
    buffer.open(QIODevice::ReadOnly);

    QAudioSink sink(device, format);
    bool played = false;
    bool exposed = false;
    QObject::connect(&sink, &QAudioSink::stateChanged, [&](QAudio::State state) {
        line(QStringLiteral("audio state: %1, error %2, %3 ms played")
                 .arg(int(state))
                 .arg(int(sink.error()))
                 .arg(sink.processedUSecs() / 1000));
        if (state == QAudio::IdleState && buffer.atEnd()) {
            // Everything is handed to the device; give it time to come out of the speaker.
            played = sink.processedUSecs() >= 1500 * 1000;
            QTimer::singleShot(1000, &app, &QCoreApplication::quit);
        } else if (state == QAudio::StoppedState && sink.error() != QAudio::NoError) {
            app.quit();
        }
    });
    QTimer exposure;
    QObject::connect(&exposure, &QTimer::timeout, [&] {
        exposed = exposed || (label.windowHandle() && label.windowHandle()->isExposed());
    });
    exposure.start(50);
    QTimer::singleShot(20000, &app, [&] {
        line(QStringLiteral("audio: timed out"));
        app.quit();
    });
    sink.start(&buffer);
    app.exec();
    QObject::disconnect(&sink, nullptr, nullptr, nullptr);

    line(QStringLiteral("window exposed: %1").arg(exposed ? "yes" : "no"));
    line(QStringLiteral("sound played: %1").arg(played ? "yes" : "no"));
    const bool ok = exposed && played;
    line(ok ? QStringLiteral("result: ok") : QStringLiteral("result: failed"));
    return ok ? 0 : 1;
}
