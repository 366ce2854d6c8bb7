#include "router/forwarding_setting.h"

namespace pellory::router {

namespace {
const QString kKey = QStringLiteral("router/forwardAutomatically");
}

ForwardingSetting::ForwardingSetting(QSettings* settings) : settings_(settings) {
    if (settings_ == nullptr) {
        own_ = std::make_unique<QSettings>(QStringLiteral("Pellory"), QStringLiteral("Pellory"));
        settings_ = own_.get();
    }
}

bool ForwardingSetting::automatic() const {
    return settings_->value(kKey, true).toBool();
}

void ForwardingSetting::setAutomatic(bool on) {
    settings_->setValue(kKey, on);
    settings_->sync();
}

} // namespace pellory::router
