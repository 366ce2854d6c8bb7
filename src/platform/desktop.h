// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Handing a web address to the desktop's URL handler, behind an interface so tests can record it.

#include "text.h"

class QUrl;

namespace pellory {

// The address is handed over parsed, so what was checked is exactly what opens.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl& address) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    void open(const QUrl& address) override;
};

} // namespace pellory
