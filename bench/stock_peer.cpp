// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for a flip and a chat line as players feel them: a plain Qt Widgets program with
// the table area and the chat column laid out as ours are, the same card pictures, and the same
// bytes for a flip ("C<n>", answered "GOOD") and a chat line ("F10" and the text) over QTcpSocket.
// Nothing else of ours: whatever our program spends beyond this is our own.
//   stock_peer --listen PORT | --connect PORT  [--chat-bytes N]   (on 127.0.0.1)
// A chat line has no length on the wire, so the peer is told how long the benchmark's lines are
// and shows a line once that much of it came: the least any program could wait.

#include "resources/catalogue.h"
#include "resources/resources.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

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

// A chat input that sends on Enter, as ours does.
class ChatInput : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    std::function<void()> entered;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && entered) {
            entered();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }
};

class Peer : public QMainWindow {
public:
    explicit Peer(int chatBytes) : chatBytes_(chatBytes) {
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
        // The chat column where ours has it, in the same face and sizes.
        history_ = new QPlainTextEdit(area);
        place(history_, 8, 35, 297, 182);
        history_->setReadOnly(true);
        history_->setUndoRedoEnabled(false);
        history_->setFont(chatFont(13));
        history_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* input = new ChatInput(area);
        place(input, 8, 285, 297, 50);
        input->setAcceptRichText(false);
        input->setFont(chatFont(15));
        input->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        input->entered = [this, input] {
            const QByteArray text = input->toPlainText().toLatin1();
            input->clear();
            if (text.isEmpty() || !socket_)
                return;
            socket_->write("F10" + text); // sent first, as ours does
            appendLine(text);
        };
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
            if (!chat_.isEmpty() || bytes.startsWith('F')) {
                receiveChat(bytes);
            } else if (bytes.startsWith('C')) {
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

    static QFont chatFont(int pixels) {
        QFont font(QStringLiteral("Comic Neue"));
        font.setPixelSize(pixels);
        font.setBold(true);
        return font;
    }

    void receiveChat(const QByteArray& bytes) {
        chat_ += bytes;
        const qsizetype header = 3; // "F", one digit of colour length, the colour "0"
        if (chat_.size() - header < chatBytes_)
            return;
        appendLine(">> " + chat_.mid(header));
        chat_.clear();
    }

    void appendLine(const QByteArray& line) {
        QTextCursor cursor(history_->document());
        cursor.movePosition(QTextCursor::End);
        if (!history_->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(QString::fromLatin1(line));
        history_->verticalScrollBar()->setValue(history_->verticalScrollBar()->maximum());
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
    QPlainTextEdit* history_ = nullptr;
    QByteArray chat_;
    int chatBytes_ = 0;
    std::vector<bool> dealt_;
    int pending_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool chatBytesGiven = args.size() == 5 && args[3] == "--chat-bytes";
    if ((args.size() != 3 && !chatBytesGiven) ||
        (args[1] != "--listen" && args[1] != "--connect")) {
        std::fprintf(stderr, "usage: stock_peer --listen PORT | --connect PORT [--chat-bytes N]\n");
        return 2;
    }
    Peer peer(chatBytesGiven ? args[4].toInt() : 1);
    peer.show();
    const auto port = static_cast<quint16>(args[2].toUInt());
    if (args[1] == "--listen")
        peer.listen(port);
    else
        peer.connectTo(port);
    return app.exec();
}
