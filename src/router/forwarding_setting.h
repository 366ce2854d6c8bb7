#pragma once

// The player's choice whether hosting asks the router to forward the port: on at first,
// remembered between runs.

#include <QSettings>

#include <memory>

namespace pellory::router {

class ForwardingSetting {
public:
    // The program's own settings when none are given.
    explicit ForwardingSetting(QSettings* settings = nullptr);

    bool automatic() const;
    void setAutomatic(bool on);

private:
    QSettings* settings_;
    std::unique_ptr<QSettings> own_;
};

} // namespace pellory::router
