// Port forwarding while hosting: the forwarder's states against a scripted router, the words the
// dialog gives for each, the reserved address blocks, and the window's side (menu items, dialog,
// Copy, the remembered switch). The real routers are tested in the router lab.

#include "router/forwarding_text.h"
#include "router/port_forwarder.h"
#include "router/port_forwarding.h"
#include "router/reserved_address.h"
#include "session/internet_address.h"
#include "session/internet_address_dialog.h"
#include "support/modal.h"
#include "support/screenshots.h"
#include "support/scripted_router.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace pellory {
namespace {

using namespace std::chrono_literals;
using router::ForwardingState;
using router::ForwardingStatus;
using router::RouterAnswer;
using testing::RouterScript;
using testing::ScriptedFinder;

// ------------------------------------------------------------------ reserved addresses

struct AddressCase {
    const char* address;
    bool reserved;
};

class ReservedAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ReservedAddress, TellsTheProvidersNatFromAPublicAddress) {
    EXPECT_EQ(router::isReservedIPv4(GetParam().address), GetParam().reserved)
        << GetParam().address;
}

const AddressCase addressCases[] = {
    {"10.1.2.3", true},        {"172.16.0.1", true},
    {"172.31.255.255", true},  {"172.32.0.1", false},
    {"192.168.1.1", true},     {"100.64.0.1", true},
    {"100.127.255.254", true}, {"100.128.0.1", false},
    {"100.63.255.255", false}, {"192.0.2.7", true},
    {"198.51.100.7", true},    {"203.0.113.7", true},
    {"198.18.0.1", true},      {"169.254.3.4", true},
    {"127.0.0.1", true},       {"6.0.0.1", false},
    {"81.2.69.160", false},    {"203.0.114.1", false},
    {"not an address", true},  {"", true},
};
INSTANTIATE_TEST_SUITE_P(Blocks, ReservedAddress, ::testing::ValuesIn(addressCases));

// ------------------------------------------------------------------ the forwarder's thread

// Collects the states the forwarder reports, from its thread.
struct StateLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ForwardingState> states;

    router::PortForwarder::Listener listener() {
        return [this](const ForwardingState& state) {
            std::lock_guard lock(mutex);
            states.push_back(state);
            changed.notify_all();
        };
    }
    bool waitForStatus(ForwardingStatus status, int ms = 5000) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms),
                                [&] { return !states.empty() && states.back().status == status; });
    }
    ForwardingState last() {
        std::lock_guard lock(mutex);
        return states.empty() ? ForwardingState{} : states.back();
    }
    int count(ForwardingStatus status) {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& state : states)
            n += state.status == status ? 1 : 0;
        return n;
    }
};

router::ForwardingTiming fast() {
    router::ForwardingTiming timing;
    timing.lease = 40s;
    timing.renewEvery = 30ms;
    timing.shutdownWait = 2000ms;
    return timing;
}

TEST(PortForwarder, ForwardsRenewsWhileHostingAndRemovesOnStop) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    auto log = finder->log;
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Forwarded));
    const ForwardingState forwarded = states.last();
    EXPECT_EQ(forwarded.port, 4567);
    EXPECT_EQ(forwarded.externalAddress, "6.0.0.1");
    EXPECT_EQ(forwarded.localAddress, "192.168.77.2");
    EXPECT_EQ(forwarded.method, "UPnP");
    EXPECT_EQ(states.count(ForwardingStatus::Searching), 1);

    ASSERT_TRUE(log->waitFor([](auto& l) { return l.added.size() >= 3; }))
        << "the lease was not renewed while hosting";
    EXPECT_TRUE(log->removals().empty());
    {
        std::lock_guard lock(log->mutex);
        for (auto port : log->added)
            EXPECT_EQ(port, 4567);
        for (auto lease : log->leases)
            EXPECT_EQ(lease, 40s);
    }
    forwarder.stop();
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NotHosting));
    EXPECT_EQ(log->removals(), std::vector<std::uint16_t>{4567});
    const int adds = log->adds();
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(log->adds(), adds) << "renewed after stop()";
}

TEST(PortForwarder, TheDestructorRemovesTheMapping) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    auto log = finder->log;
    {
        StateLog states;
        router::PortForwarder forwarder(finder, states.listener(), fast());
        forwarder.start(4567);
        ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Forwarded));
    }
    EXPECT_EQ(log->removals(), std::vector<std::uint16_t>{4567});
}

TEST(PortForwarder, HostingAnotherPortRemovesTheFirstMapping) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    auto log = finder->log;
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Forwarded));
    forwarder.start(4568);
    ASSERT_TRUE(log->waitFor([](auto& l) { return !l.removed.empty() && l.added.back() == 4568; }));
    EXPECT_EQ(log->removals(), std::vector<std::uint16_t>{4567});
}

struct RefusalCase {
    const char* name;
    RouterAnswer answer;
    ForwardingStatus status;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, IsReportedOnceAndNotAskedAgain) {
    RouterScript script;
    script.firstAdd = GetParam().answer;
    auto finder = std::make_shared<ScriptedFinder>(script);
    auto log = finder->log;
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(GetParam().status));
    EXPECT_EQ(states.last().reason, GetParam().answer.reason);
    EXPECT_EQ(states.last().externalAddress, "6.0.0.1");
    // Several renewal turns later: still one request, and nothing to remove on stop.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(log->adds(), 1);
    EXPECT_EQ(states.count(GetParam().status), 1);
    forwarder.stop();
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NotHosting));
    EXPECT_TRUE(log->removals().empty()) << "removed a mapping that was never made";
}

const RefusalCase refusalCases[] = {
    {"Refused",
     {RouterAnswer::Kind::Refused, "Action not authorized (UPnP error 606)"},
     ForwardingStatus::Refused},
    {"Conflict",
     {RouterAnswer::Kind::Conflict, "ConflictInMappingEntry (UPnP error 718)"},
     ForwardingStatus::Conflict},
    {"Silent",
     {RouterAnswer::Kind::Silent, "the router did not answer"},
     ForwardingStatus::NoRouter},
};
INSTANTIATE_TEST_SUITE_P(Answers, Refusal, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PortForwarder, ARenewalTheRouterRefusesIsReportedAndNotRepeated) {
    RouterScript script;
    script.laterAdds = {RouterAnswer::Kind::Conflict, "taken"};
    auto finder = std::make_shared<ScriptedFinder>(script);
    auto log = finder->log;
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Conflict));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(log->adds(), 2);
    forwarder.stop();
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NotHosting));
    EXPECT_TRUE(log->removals().empty()) << "removed a mapping the router gave to another computer";
}

struct ExternalCase {
    const char* external;
    ForwardingStatus status;
};

class ExternalAddress : public ::testing::TestWithParam<ExternalCase> {};

TEST_P(ExternalAddress, AReservedOneIsTheProvidersNat) {
    RouterScript script;
    script.external = GetParam().external;
    auto finder = std::make_shared<ScriptedFinder>(script);
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(GetParam().status)) << GetParam().external;
}

const ExternalCase externalCases[] = {
    {"6.0.0.1", ForwardingStatus::Forwarded},       {"", ForwardingStatus::Forwarded},
    {"100.64.12.1", ForwardingStatus::ProviderNat}, {"192.168.0.1", ForwardingStatus::ProviderNat},
    {"10.0.0.138", ForwardingStatus::ProviderNat},  {"203.0.113.5", ForwardingStatus::ProviderNat},
};
INSTANTIATE_TEST_SUITE_P(Addresses, ExternalAddress, ::testing::ValuesIn(externalCases));

TEST(PortForwarder, NoRouterGivesThisComputersAddressForTheManualSteps) {
    RouterScript script;
    script.answers = false;
    auto finder = std::make_shared<ScriptedFinder>(script);
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NoRouter));
    EXPECT_EQ(states.last().localAddress, "192.168.77.2");
    EXPECT_EQ(states.last().port, 4567);
    EXPECT_TRUE(states.last().externalAddress.empty());
    std::this_thread::sleep_for(150ms);
    std::lock_guard lock(finder->log->mutex);
    EXPECT_EQ(finder->log->finds, 1) << "looked for a router again without being asked";
}

TEST(PortForwarder, StartAndStopReturnAtOnceWhileTheRouterIsSlow) {
    RouterScript script;
    script.findTakes = 300ms;
    auto finder = std::make_shared<ScriptedFinder>(script);
    auto log = finder->log;
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    const auto before = std::chrono::steady_clock::now();
    forwarder.start(4567);
    std::this_thread::sleep_for(50ms);
    forwarder.stop(); // while the search runs: the mapping it makes is removed at once
    EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms);
    ASSERT_TRUE(log->waitFor([](auto& l) { return !l.removed.empty(); }));
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NotHosting));
    EXPECT_EQ(log->adds(), 1);
}

TEST(PortForwarder, FinishGivesUpOnASilentRouterInTime) {
    RouterScript script;
    script.removeTakes = 1500ms;
    auto finder = std::make_shared<ScriptedFinder>(script);
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Forwarded));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(forwarder.finish(200ms));
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 600ms);
    // The thread goes on with the removal on its own; the finder stays alive for it.
    ASSERT_TRUE(finder->log->waitFor([](auto& l) { return !l.removed.empty(); }, 3000));
}

// ------------------------------------------------------------------ the words for each state

struct TextCase {
    const char* name;
    ForwardingStatus status;
    const char* external;
    const char* address; // what the dialog gives to tell the partner
    std::vector<const char*> phrases;
};

class Words : public ::testing::TestWithParam<TextCase> {};

TEST_P(Words, SayWhatHappenedAndWhatToDo) {
    ForwardingState state;
    state.status = GetParam().status;
    state.port = 4567;
    state.localAddress = "192.168.77.2";
    state.externalAddress = GetParam().external;
    state.reason = "Action not authorized (UPnP error 606)";
    const router::ForwardingText text = router::describe(state);
    EXPECT_EQ(text.address, GetParam().address);
    const std::string all = text.headline + " " + text.details;
    for (const char* phrase : GetParam().phrases)
        EXPECT_NE(all.find(phrase), std::string::npos) << "missing: " << phrase << "\nin: " << all;
}

const char* const kManual = "forward TCP port 4567 to this computer's address 192.168.77.2";
const TextCase textCases[] = {
    {"Forwarded",
     ForwardingStatus::Forwarded,
     "6.0.0.1",
     "6.0.0.1",
     {"forwards TCP port 4567 to this computer", "Connect to Host"}},
    {"NoRouter", ForwardingStatus::NoRouter, "", "", {"No router answered", kManual}},
    {"Refused",
     ForwardingStatus::Refused,
     "6.0.0.1",
     "6.0.0.1",
     {"refused", "\"Action not authorized (UPnP error 606)\"", kManual}},
    {"Conflict", ForwardingStatus::Conflict, "6.0.0.1", "6.0.0.1", {"another computer", "--port"}},
    {"ProviderNat",
     ForwardingStatus::ProviderNat,
     "100.64.1.1",
     "100.64.1.1",
     {"cannot reach", "100.64.1.1", "private or shared", "host the game instead"}},
    {"SwitchedOff",
     ForwardingStatus::SwitchedOff,
     "",
     "",
     {"switched off", kManual, "Forward Port Automatically"}},
    {"NotHosting", ForwardingStatus::NotHosting, "", "", {"not hosting"}},
};
INSTANTIATE_TEST_SUITE_P(EveryState, Words, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ the window's side

TEST(PortForwarding, ReportsOnTheOwnersThread) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    router::PortForwarding forwarding(finder, fast());
    std::vector<QThread*> threads;
    QObject::connect(&forwarding, &router::PortForwarding::stateChanged,
                     [&](const ForwardingState&) { threads.push_back(QThread::currentThread()); });
    forwarding.start(4567);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return forwarding.state().status == ForwardingStatus::Forwarded; }, 5000));
    ASSERT_FALSE(threads.empty());
    for (QThread* thread : threads)
        EXPECT_EQ(thread, QApplication::instance()->thread());
}

class InternetAddressFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settingsDir.isValid());
        settings =
            std::make_unique<QSettings>(settingsDir.filePath("pellory.conf"), QSettings::IniFormat);
    }
    QTemporaryDir settingsDir;
    std::unique_ptr<QSettings> settings;
    QWidget window;
    QMenu view;
};

// Opens the dialog through the menu item, looks, screenshots, and presses `button`.
QString openDialog(QAction* item, const QString& shot, const QString& button,
                   std::function<void(TInternetAddressDialog&)> look) {
    QString headline;
    testing::whenModal<TInternetAddressDialog>([&](TInternetAddressDialog& dialog) {
        headline = dialog.Headline->text();
        look(dialog);
        testing::saveScreenshot(&dialog, shot);
        testing::pressButton(&dialog, button);
    });
    item->trigger();
    return headline;
}

TEST_F(InternetAddressFixture, TheDialogGivesTheForwardedAddressAndCopiesIt) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    InternetAddress address(&window, finder, settings.get(), fast());
    address.addMenuItems(&view);
    ASSERT_NE(address.ShowInternetAddress, nullptr);
    EXPECT_EQ(address.ShowInternetAddress->text(), "Show Internet Address...");
    EXPECT_TRUE(address.ForwardPortAutomatically->isCheckable());
    EXPECT_TRUE(address.ForwardPortAutomatically->isChecked()) << "on at first";

    address.hostingStarted(4567);
    EXPECT_EQ(address.state().status, ForwardingStatus::Searching);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return address.state().status == ForwardingStatus::Forwarded; }, 5000));
    QApplication::clipboard()->clear();
    openDialog(address.ShowInternetAddress, "internet-address-forwarded", "CopyButton",
               [](TInternetAddressDialog& dialog) {
                   EXPECT_EQ(dialog.Edit1->text(), "6.0.0.1");
                   EXPECT_EQ(dialog.Edit1->selectedText(), "6.0.0.1");
                   EXPECT_TRUE(dialog.CopyButton->isEnabled());
               });
    EXPECT_EQ(QApplication::clipboard()->text(), "6.0.0.1");

    address.hostingEnded();
    ASSERT_TRUE(finder->log->waitFor([](auto& l) { return !l.removed.empty(); }));
    EXPECT_EQ(address.state().status, ForwardingStatus::NotHosting);
}

TEST_F(InternetAddressFixture, TheDialogFollowsTheRouterWhileOpen) {
    RouterScript script;
    script.findTakes = 400ms;
    auto finder = std::make_shared<ScriptedFinder>(script);
    InternetAddress address(&window, finder, settings.get(), fast());
    address.addMenuItems(&view);
    address.hostingStarted(4567);
    std::vector<QString> headlines;
    testing::whenModal<TInternetAddressDialog>([&](TInternetAddressDialog& dialog) {
        headlines.push_back(dialog.Headline->text());
        EXPECT_FALSE(dialog.CopyButton->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Edit1->text() == "6.0.0.1"; }, 5000));
        headlines.push_back(dialog.Headline->text());
        testing::pressButton(&dialog, "OKButton");
    });
    address.ShowInternetAddress->trigger();
    ASSERT_EQ(headlines.size(), 2u);
    EXPECT_TRUE(headlines[0].startsWith("Asking your router")) << headlines[0].toStdString();
    EXPECT_TRUE(headlines[1].contains("forwards TCP port 4567")) << headlines[1].toStdString();
}

TEST_F(InternetAddressFixture, SwitchingOffRemovesTheMappingAndIsRemembered) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    {
        InternetAddress address(&window, finder, settings.get(), fast());
        address.addMenuItems(&view);
        address.hostingStarted(4567);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return address.state().status == ForwardingStatus::Forwarded; }, 5000));
        address.ForwardPortAutomatically->trigger();
        EXPECT_FALSE(address.ForwardPortAutomatically->isChecked());
        ASSERT_TRUE(finder->log->waitFor([](auto& l) { return !l.removed.empty(); }));
        EXPECT_EQ(address.state().status, ForwardingStatus::SwitchedOff);
        openDialog(address.ShowInternetAddress, "internet-address-switched-off", "OKButton",
                   [](TInternetAddressDialog& dialog) {
                       EXPECT_TRUE(dialog.Edit1->text().isEmpty());
                       EXPECT_FALSE(dialog.CopyButton->isEnabled());
                       EXPECT_TRUE(dialog.Details->text().contains(
                           "forward TCP port 4567 to this computer's address 192.168.77.2"));
                   });
    }
    // The next run starts with it off, and hosting asks nothing of the router.
    QMenu view2;
    InternetAddress again(&window, finder, settings.get(), fast());
    again.addMenuItems(&view2);
    EXPECT_FALSE(again.ForwardPortAutomatically->isChecked());
    again.hostingStarted(4567);
    QTest::qWait(150);
    EXPECT_EQ(finder->log->adds(), 1);
    EXPECT_EQ(again.state().status, ForwardingStatus::SwitchedOff);
}

TEST_F(InternetAddressFixture, NoRouterLeavesNothingToCopy) {
    RouterScript script;
    script.answers = false;
    auto finder = std::make_shared<ScriptedFinder>(script);
    InternetAddress address(&window, finder, settings.get(), fast());
    address.addMenuItems(&view);
    address.hostingStarted(4567);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return address.state().status == ForwardingStatus::NoRouter; }, 5000));
    openDialog(address.ShowInternetAddress, "internet-address-no-router", "OKButton",
               [](TInternetAddressDialog& dialog) {
                   EXPECT_FALSE(dialog.CopyButton->isEnabled());
                   EXPECT_EQ(dialog.Headline->text(), "No router answered.");
               });
}

TEST(InternetAddressDialog, ShowsTheRoutersReasonAsPlainText) {
    // The reason is whatever the router sent: markup in it must not turn into links or pictures.
    ForwardingState state;
    state.status = ForwardingStatus::Refused;
    state.port = 4567;
    state.reason = "<a href=\"http://x.invalid/\">click</a><img src=\"/etc/passwd\">";
    TInternetAddressDialog dialog;
    dialog.setState(state);
    EXPECT_EQ(dialog.Details->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.Headline->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dialog.Details->text().contains(QString::fromStdString(state.reason)));
}

} // namespace
} // namespace pellory
