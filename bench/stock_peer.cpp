// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for a flip as players feel it: a plain Qt Widgets program with the table area laid
// out as ours is, the same card pictures, and the same bytes for a flip ("C<n>", answered "GOOD")
// over QTcpSocket. Nothing else of ours: whatever our program spends beyond this is our own.
//   stock_peer --listen PORT | --connect PORT   (on 127.0.0.1)

#include "resources/catalogue.h"
#include "resources/resources.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A label that flips on a click, as our deck does.
class Deck : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && clicked)
            clicked();
    }
};

class Peer : public QMainWindow {
public:
    Peer() {
        setWindowTitle(QStringLiteral("Stock peer"));
        menuBar()->addMenu(QStringLiteral("&Game"));
        auto* area = new QWidget(this);
        area->setFixedSize(747, 365);
        setCentralWidget(area);
        auto place = [](QWidget* w, int x, int y, int width, int height) {
            w->setGeometry(x, y, width, height);
        };
        auto* border = new QLabel(area);
        border->setStyleSheet(QStringLiteral("background: #808080; border: 2px solid black;"));
        place(border, 352, 24, 361, 233);
        auto* felt = new QLabel(area);
        felt->setStyleSheet(QStringLiteral("background: #008000; border: 1px solid #c0c0c0;"));
        place(felt, 360, 32, 345, 217);
        deck_ = new Deck(area);
        deck_->setPixmap(pellory::resources::bitmap(pellory::catalogue::kDeckBase + 4));
        place(deck_, 424, 96, 81, 97);
        deck_->clicked = [this] { flip(); };
        faceUp_ = new QLabel(area);
        place(faceUp_, 560, 96, 76, 97);
        auto* flipButton = new QPushButton(QStringLiteral("Flip Card"), area);
        place(flipButton, 395, 280, 106, 26);
        connect(flipButton, &QPushButton::clicked, this, [this] { flip(); });
        auto* shuffle = new QPushButton(QStringLiteral("Shuffle"), area);
        place(shuffle, 570, 280, 106, 26);
        connect(shuffle, &QPushButton::clicked, this, [this] {
            reset();
            if (socket_)
                socket_->write("SHUFFLE");
        });
        reset();
    }

    void listen(quint16 port) {
        auto* server = new QTcpServer(this);
        connect(server, &QTcpServer::newConnection, this, [this, server] {
            attach(server->nextPendingConnection());
            server->close();
        });
        if (!server->listen(QHostAddress::LocalHost, port)) {
            std::fprintf(stderr, "stock_peer: cannot listen on %u\n", port);
            QCoreApplication::exit(1);
        }
    }

    void connectTo(quint16 port) {
        auto* socket = new QTcpSocket(this);
        socket->connectToHost(QHostAddress::LocalHost, port);
        attach(socket);
    }

private:
    void attach(QTcpSocket* socket) {
        socket_ = socket;
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket_, &QTcpSocket::readyRead, this, [this] {
            // One read is one message, as our program takes it.
            const QByteArray bytes = socket_->readAll();
            if (bytes.startsWith('C')) {
                showCard(bytes.mid(1).toInt());
                socket_->write("GOOD");
            } else if (bytes == "GOOD") {
                showCard(pending_);
            } else if (bytes == "SHUFFLE") {
                reset();
            }
        });
        connect(socket_, &QTcpSocket::disconnected, qApp, &QCoreApplication::quit);
    }

    void reset() {
        dealt_.assign(53, false);
        faceUp_->clear();
    }

    void flip() {
        if (!socket_)
            return;
        int n = 0;
        do {
            n = QRandomGenerator::global()->bounded(1, 53);
        } while (dealt_[n] && std::count(dealt_.begin() + 1, dealt_.end(), false) > 0);
        pending_ = n;
        socket_->write("C" + QByteArray::number(n));
    }

    void showCard(int n) {
        if (n < 1 || n > 52)
            return;
        dealt_[n] = true;
        faceUp_->setPixmap(pellory::resources::bitmap(pellory::catalogue::kCardFaceBase + n));
    }

    Deck* deck_ = nullptr;
    QLabel* faceUp_ = nullptr;
    QTcpSocket* socket_ = nullptr;
    std::vector<bool> dealt_;
    int pending_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != "--listen" && args[1] != "--connect")) {
        std::fprintf(stderr, "usage: stock_peer --listen PORT | --connect PORT\n");
        return 2;
    }
    Peer peer;
    peer.show();
    const auto port = static_cast<quint16>(args[2].toUInt());
    if (args[1] == "--listen")
        peer.listen(port);
    else
        peer.connectTo(port);
    return app.exec();
}
