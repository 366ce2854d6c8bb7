// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/forwarding_setting.h"

namespace pellory::router {

namespace {

const QString kKey = QStringLiteral("router/forwardAutomatically");
const QString kMapping = QStringLiteral("router/openMapping");

// QSettings objects are not shared between threads: each call opens the file anew, and syncs
// before it returns, since the next thing to happen may be a kill.
class SettingsMappingRecord final : public MappingRecord {
public:
    SettingsMappingRecord(QString fileName, QSettings::Format format)
        : fileName_(std::move(fileName)), format_(format) {}

    std::optional<RememberedMapping> recall() override {
        QSettings settings(fileName_, format_);
        settings.beginGroup(kMapping);
        RememberedMapping mapping;
        mapping.method = settings.value(QStringLiteral("method")).toString().toStdString();
        // Kept as a full uint until the range test below has seen it: a stored 70000 is refused
        // there, where an immediate cast to 16 bits would turn it into 4464. toUInt gives 0 for a
        // missing or non-numeric value, which is refused too.
        const uint port = settings.value(QStringLiteral("port")).toUInt();
        mapping.client = settings.value(QStringLiteral("client")).toString().toStdString();
        mapping.pid = settings.value(QStringLiteral("pid")).toLongLong();
        // A record without its method, port or client counts as no record, which is also what a
        // fresh settings file gives. The pid is not tested; a missing one reads as 0.
        if (mapping.method.empty() || port == 0 || port > 65535 || mapping.client.empty())
            return std::nullopt;
        mapping.port = static_cast<std::uint16_t>(port);
        return mapping;
    }

    void remember(const RememberedMapping& mapping) override {
        QSettings settings(fileName_, format_);
        settings.beginGroup(kMapping);
        settings.setValue(QStringLiteral("method"), QString::fromStdString(mapping.method));
        settings.setValue(QStringLiteral("port"), mapping.port);
        settings.setValue(QStringLiteral("client"), QString::fromStdString(mapping.client));
        settings.setValue(QStringLiteral("pid"), mapping.pid);
        settings.endGroup();
        settings.sync();
    }

    void forget() override {
        QSettings settings(fileName_, format_);
        // Removing the group's name drops every key under it, so a later recall() finds an empty
        // method and returns nullopt.
        settings.remove(kMapping);
        settings.sync();
    }

private:
    QString fileName_;
    QSettings::Format format_;
};

} // namespace

ForwardingSetting::ForwardingSetting(QSettings* settings) : settings_(settings) {
    // own_ is filled only when no settings are passed. A passed object stays the caller's and must
    // outlive this one, since only its pointer is kept.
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

// Hands over just the file name and format, never settings_ itself, so the record can be used on
// another thread and may outlive this object.
std::shared_ptr<MappingRecord> ForwardingSetting::mappingRecord() const {
    return std::make_shared<SettingsMappingRecord>(settings_->fileName(), settings_->format());
}

} // namespace pellory::router
