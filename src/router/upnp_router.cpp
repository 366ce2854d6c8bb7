// UPnP IGD through miniupnpc. The port mapping is asked with our own SOAP call, so a refusal
// carries the router's errorDescription and not only its number.

#include "router/system_routers.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <miniupnpc/upnpreplyparse.h>

#include <cstdlib>
#include <string>

namespace pellory::router {

namespace {

constexpr int kConflictInMappingEntry = 718;
constexpr int kOnlyPermanentLeasesSupported = 725;

struct SoapReply {
    bool answered = false; // an HTTP answer came
    int errorCode = 0;     // 0: success
    std::string errorDescription;
};

class UpnpRouter : public Router {
public:
    UpnpRouter(const UPNPUrls& urls, const IGDdatas& data, std::string local)
        : urls_(urls), data_(data), local_(std::move(local)) {}
    ~UpnpRouter() override { FreeUPNPUrls(&urls_); }

    std::string method() const override { return "UPnP"; }
    std::string localAddress() const override { return local_; }

    RouterAnswer addMapping(std::uint16_t port, std::chrono::seconds lease) override {
        SoapReply reply = add(port, std::to_string(lease.count()));
        // Some routers keep mappings only without a lease; ours are removed on stop() anyway.
        if (reply.errorCode == kOnlyPermanentLeasesSupported)
            reply = add(port, "0");
        return answerOf(reply);
    }

    RouterAnswer removeMapping(std::uint16_t port) override {
        const std::string p = std::to_string(port);
        UPNParg args[] = {{"NewRemoteHost", ""},
                          {"NewExternalPort", p.c_str()},
                          {"NewProtocol", "TCP"},
                          {nullptr, nullptr}};
        return answerOf(call("DeletePortMapping", args));
    }

    std::string externalAddress() override {
        char address[40] = {};
        if (UPNP_GetExternalIPAddress(urls_.controlURL, data_.first.servicetype, address) != 0)
            return {};
        return address;
    }

private:
    SoapReply add(std::uint16_t port, const std::string& lease) {
        const std::string p = std::to_string(port);
        UPNParg args[] = {{"NewRemoteHost", ""},
                          {"NewExternalPort", p.c_str()},
                          {"NewProtocol", "TCP"},
                          {"NewInternalPort", p.c_str()},
                          {"NewInternalClient", local_.c_str()},
                          {"NewEnabled", "1"},
                          {"NewPortMappingDescription", "Pellory"},
                          {"NewLeaseDuration", lease.c_str()},
                          {nullptr, nullptr}};
        return call("AddPortMapping", args);
    }

    SoapReply call(const char* action, UPNParg* args) {
        SoapReply reply;
        int size = 0;
        char* buffer =
            simpleUPnPcommand(-1, urls_.controlURL, data_.first.servicetype, action, args, &size);
        if (buffer == nullptr)
            return reply;
        reply.answered = true;
        NameValueParserData parsed{};
        ParseNameValue(buffer, size, &parsed);
        std::free(buffer);
        if (const char* code = GetValueFromNameValueList(&parsed, "errorCode")) {
            reply.errorCode = std::atoi(code);
            if (reply.errorCode == 0)
                reply.errorCode = -1; // a fault without a usable number is still a fault
            // The router's own words, cut to what a dialog line can carry.
            if (const char* description = GetValueFromNameValueList(&parsed, "errorDescription"))
                reply.errorDescription = std::string(description).substr(0, 160);
        }
        ClearNameValueList(&parsed);
        return reply;
    }

    static RouterAnswer answerOf(const SoapReply& reply) {
        if (!reply.answered)
            return {RouterAnswer::Kind::Silent, "the router did not answer"};
        if (reply.errorCode == 0)
            return {RouterAnswer::Kind::Done, {}};
        std::string reason = reply.errorDescription;
        if (reason.empty()) {
            const char* known = strupnperror(reply.errorCode);
            reason = known != nullptr ? known : "no reason given";
        }
        reason += " (UPnP error " + std::to_string(reply.errorCode) + ")";
        const auto kind = reply.errorCode == kConflictInMappingEntry ? RouterAnswer::Kind::Conflict
                                                                     : RouterAnswer::Kind::Refused;
        return {kind, reason};
    }

    UPNPUrls urls_;
    IGDdatas data_;
    std::string local_;
};

} // namespace

std::unique_ptr<Router> findUpnpRouter(int discoveryMs) {
    int error = 0;
    UPNPDev* devices =
        upnpDiscover(discoveryMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY, 0, 2, &error);
    if (devices == nullptr)
        return nullptr;
    UPNPUrls urls{};
    IGDdatas data{};
    char local[64] = {};
    const int found = UPNP_GetValidIGD(devices, &urls, &data, local, sizeof local);
    freeUPNPDevlist(devices);
    // 1: connected; 2: reports itself not connected, which miniupnpc also says of a router whose
    // own address is reserved (the provider's NAT): that one we still use, and say so.
    if (found == 1 || found == 2)
        return std::make_unique<UpnpRouter>(urls, data, local);
    if (found != 0)
        FreeUPNPUrls(&urls);
    return nullptr;
}

} // namespace pellory::router
