// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/port_setting.h"

namespace pellory {

namespace {

const QString kKey = QStringLiteral("session/port");

} // namespace

PortSetting::PortSetting(QSettings* settings) : settings_(settings) {
    // Settings passed in are borrowed and must outlive this object; own_ stays empty then.
    if (settings_ == nullptr) {
        own_ = std::make_unique<QSettings>(QStringLiteral("Pellory"), QStringLiteral("Pellory"));
        settings_ = own_.get();
    }
}

std::uint16_t PortSetting::port() const {
    // A damaged or hand-edited value is no port: the default is used.
    bool number = false;
    const uint value = settings_->value(kKey, kDefaultPort).toUInt(&number);
    // The range is tested before the cast, which would wrap 65659 to 123.
    if (!number || value == 0 || value > 65535)
        return kDefaultPort;
    return static_cast<std::uint16_t>(value);
}

void PortSetting::setPort(std::uint16_t port) {
    // A missing key reads as 0, not as the default, so choosing 123 the first time is still
    // stored.
    if (port == 0 || settings_->value(kKey).toUInt() == port)
        return;
    settings_->setValue(kKey, port);
    settings_->sync();
}

} // namespace pellory
