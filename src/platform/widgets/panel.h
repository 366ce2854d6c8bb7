// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QString>

namespace pellory {

// A panel with bevels, used as a container: a lowered outer bevel, and a raised inner one when
// raisedInner is set. An optional caption is drawn centred, under any child that covers it.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent, bool raisedInner = false);
    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool raisedInner_;
    QString caption_;
};

} // namespace pellory
