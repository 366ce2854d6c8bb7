// SPDX-License-Identifier: GPL-3.0-or-later
// NAT-PMP through our own client (natpmp_client.h), for routers without a UPnP IGD: asked of the
// default gateway, each request bounded to a few seconds.

#include "router/natpmp_client.h"
#include "router/system_routers.h"

#include <string>

namespace pellory::router {

namespace {

using Clock = std::chrono::steady_clock;

class NatpmpRouter : public Router {
public:
    NatpmpRouter(std::string gateway, std::chrono::milliseconds answerWait)
        : client_(gateway), answerWait_(answerWait), local_(localIPv4Towards(gateway)) {}

    std::string method() const override { return "NAT-PMP"; }
    std::string localAddress() const override { return local_; }

    RouterAnswer addMapping(std::uint16_t port, std::chrono::seconds lease) override {
        // A lease of 0 would be a removal: ask for one second at least.
        const auto lifetime = static_cast<std::uint32_t>(std::max<long long>(1, lease.count()));
        const auto answer = client_.mapTcp(port, port, lifetime, Clock::now() + answerWait_);
        if (!answer)
            return {RouterAnswer::Kind::Silent, "the router did not answer"};
        if (answer->result != 0)
            return {RouterAnswer::Kind::Refused, natpmpResultText(answer->result)};
        if (answer->externalPort != port) {
            // The router gave another public port: ours is taken. Hand the other one back.
            client_.mapTcp(port, answer->externalPort, 0, Clock::now() + answerWait_);
            return {RouterAnswer::Kind::Conflict,
                    "port in use; the router offered port " + std::to_string(answer->externalPort)};
        }
        return {RouterAnswer::Kind::Done, {}};
    }

    RouterAnswer removeMapping(std::uint16_t port) override {
        const auto answer = client_.mapTcp(port, 0, 0, Clock::now() + answerWait_);
        if (!answer)
            return {RouterAnswer::Kind::Silent, "the router did not answer"};
        if (answer->result != 0)
            return {RouterAnswer::Kind::Refused, natpmpResultText(answer->result)};
        return {RouterAnswer::Kind::Done, {}};
    }

    std::string externalAddress() override {
        const auto answer = client_.publicAddress(Clock::now() + answerWait_);
        return answer && answer->result == 0 ? answer->address : std::string();
    }

private:
    NatpmpClient client_;
    std::chrono::milliseconds answerWait_;
    std::string local_;
};

} // namespace

std::unique_ptr<Router> findNatpmpRouter(Clock::time_point deadline) {
    const std::string gateway = defaultGatewayIPv4();
    if (gateway.empty())
        return nullptr;
    // The public address request doubles as the question whether anyone answers at all.
    const auto answer = NatpmpClient(gateway).publicAddress(deadline);
    if (!answer)
        return nullptr;
    return std::make_unique<NatpmpRouter>(gateway, std::chrono::milliseconds(2500));
}

} // namespace pellory::router
