// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The player's choice whether hosting asks the router to forward the port: on at first,
// remembered between runs. Beside it, the mapping the program has open, so that the next run
// removes one that a killed run left behind.

#include "router/port_forwarder.h"

#include <QSettings>

#include <memory>

namespace pellory::router {

class ForwardingSetting {
public:
    // The program's own settings when none are given.
    explicit ForwardingSetting(QSettings* settings = nullptr);

    bool automatic() const;
    void setAutomatic(bool on);

    // The open mapping, kept in the same settings file; written at once, from the forwarder's
    // thread through a settings object of its own.
    std::shared_ptr<MappingRecord> mappingRecord() const;

private:
    QSettings* settings_;
    std::unique_ptr<QSettings> own_;
};

} // namespace pellory::router
