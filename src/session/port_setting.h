// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The port the players agreed on, remembered between runs: 123 until one is chosen. A --port on
// the command line is used instead for that run.

#include <QSettings>

#include <cstdint>
#include <memory>

namespace pellory {

class PortSetting {
public:
    static constexpr std::uint16_t kDefaultPort = 123;

    // The program's own settings when none are given.
    explicit PortSetting(QSettings* settings = nullptr);

    std::uint16_t port() const;
    void setPort(std::uint16_t port);

private:
    QSettings* settings_;
    std::unique_ptr<QSettings> own_;
};

} // namespace pellory
