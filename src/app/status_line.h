// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The status bar in simple mode: one text across the whole bar.

#include <QString>
#include <QWidget>

namespace pellory {

class StatusLine : public QWidget {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent);
    void setSimpleText(const QString& text);
    QString simpleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace pellory
