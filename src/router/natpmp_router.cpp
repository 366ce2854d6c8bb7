// NAT-PMP through libnatpmp, for routers without a UPnP IGD. The library repeats a request on
// its own with growing pauses for about two minutes; we wait a few seconds at most.

#include "router/system_routers.h"

#include <arpa/inet.h>
#include <natpmp.h>
#include <sys/select.h>

#include <chrono>
#include <string>

namespace pellory::router {

namespace {

using Clock = std::chrono::steady_clock;

std::string resultText(int result) {
    switch (result) {
    case NATPMP_ERR_NOTAUTHORIZED:
        return "not authorized or refused (NAT-PMP result 2)";
    case NATPMP_ERR_NETWORKFAILURE:
        return "the router is not connected to the internet (NAT-PMP result 3)";
    case NATPMP_ERR_OUTOFRESOURCES:
        return "the router has no room for more mappings (NAT-PMP result 4)";
    case NATPMP_ERR_UNSUPPORTEDOPCODE:
        return "the router does not support this request (NAT-PMP result 5)";
    default:
        return "NAT-PMP error " + std::to_string(result);
    }
}

class NatpmpRouter : public Router {
public:
    NatpmpRouter(natpmp_t handle, int answerMs) : handle_(handle), answerMs_(answerMs) {
        local_ = localIPv4();
    }
    ~NatpmpRouter() override { closenatpmp(&handle_); }

    std::string method() const override { return "NAT-PMP"; }
    std::string localAddress() const override { return local_; }

    RouterAnswer addMapping(std::uint16_t port, std::chrono::seconds lease) override {
        return map(port, static_cast<std::uint32_t>(lease.count()));
    }
    RouterAnswer removeMapping(std::uint16_t port) override { return map(port, 0); }

    std::string externalAddress() override {
        if (sendpublicaddressrequest(&handle_) < 0)
            return {};
        natpmpresp_t response{};
        if (awaitAnswer(&handle_, &response, answerMs_) != 0)
            return {};
        char buffer[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &response.pnu.publicaddress.addr, buffer, sizeof buffer);
        return buffer;
    }

    // Waits for the answer to the pending request at most `ms`; the library's result code.
    static int awaitAnswer(natpmp_t* handle, natpmpresp_t* response, int ms) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            timeval wait{};
            getnatpmprequesttimeout(handle, &wait);
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return NATPMP_TRYAGAIN;
            const long long waitUs = wait.tv_sec * 1000000LL + wait.tv_usec;
            if (waitUs <= 0 || waitUs > left.count()) {
                wait.tv_sec = static_cast<time_t>(left.count() / 1000000);
                wait.tv_usec = static_cast<suseconds_t>(left.count() % 1000000);
            }
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(handle->s, &readable);
            select(handle->s + 1, &readable, nullptr, nullptr, &wait);
            const int result = readnatpmpresponseorretry(handle, response);
            if (result != NATPMP_TRYAGAIN)
                return result;
        }
    }

private:
    RouterAnswer map(std::uint16_t port, std::uint32_t lifetime) {
        if (sendnewportmappingrequest(&handle_, NATPMP_PROTOCOL_TCP, port, port, lifetime) < 0)
            return {RouterAnswer::Kind::Silent, "the request could not be sent"};
        natpmpresp_t response{};
        const int result = awaitAnswer(&handle_, &response, answerMs_);
        if (result == NATPMP_TRYAGAIN)
            return {RouterAnswer::Kind::Silent, "the router did not answer"};
        if (result != 0)
            return {RouterAnswer::Kind::Refused, resultText(result)};
        if (lifetime != 0 && response.pnu.newportmapping.mappedpublicport != port) {
            // The router gave another public port: ours is taken. Hand the other one back.
            const std::uint16_t offered = response.pnu.newportmapping.mappedpublicport;
            sendnewportmappingrequest(&handle_, NATPMP_PROTOCOL_TCP, port, offered, 0);
            natpmpresp_t ignored{};
            awaitAnswer(&handle_, &ignored, answerMs_);
            return {RouterAnswer::Kind::Conflict,
                    "port in use; the router offered port " + std::to_string(offered)};
        }
        return {RouterAnswer::Kind::Done, {}};
    }

    natpmp_t handle_;
    int answerMs_;
    std::string local_;
};

} // namespace

std::unique_ptr<Router> findNatpmpRouter(int answerMs) {
    natpmp_t handle{};
    if (initnatpmp(&handle, 0, 0) < 0)
        return nullptr;
    // The public address request doubles as the question whether anyone answers at all.
    natpmpresp_t response{};
    if (sendpublicaddressrequest(&handle) < 0 ||
        NatpmpRouter::awaitAnswer(&handle, &response, answerMs) != 0) {
        closenatpmp(&handle);
        return nullptr;
    }
    return std::make_unique<NatpmpRouter>(handle, answerMs);
}

} // namespace pellory::router
