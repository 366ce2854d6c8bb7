#pragma once

// Handing a web address to the desktop's URL handler, behind an interface so tests can record it.

#include "text.h"

namespace pellory {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const Text& address) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    void open(const Text& address) override;
};

} // namespace pellory
