// SPDX-License-Identifier: GPL-3.0-or-later
// UPnP IGD. The search, the description and the SOAP calls are our own, each bounded by a
// deadline and by a cap on what is read (ssdp_search.h, http_fetch.h); miniupnpc only parses the
// XML it is handed. The port mapping is asked with our own SOAP call, so a refusal carries the
// router's errorDescription and not only its number.

#include "router/http_fetch.h"
#include "router/router_text.h"
#include "router/ssdp_search.h"
#include "router/system_routers.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnperrors.h>
#include <miniupnpc/upnpreplyparse.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace pellory::router {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConflictInMappingEntry = 718;
constexpr int kOnlyPermanentLeasesSupported = 725;
constexpr std::size_t kMaxSoapBytes = 64 * 1024;
constexpr std::chrono::milliseconds kSoapWait{3000};
constexpr std::chrono::milliseconds kDeviceWait{2000};

struct SoapReply {
    bool answered = false; // an HTTP answer came
    int errorCode = 0;     // 0: success; -1: a fault without a usable number
    std::string errorDescription;
    std::vector<std::pair<std::string, std::string>> values;
};

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

SoapReply soapCall(const HttpUrl& control, const std::string& service, const std::string& action,
                   const std::vector<std::pair<std::string, std::string>>& args,
                   Clock::time_point deadline) {
    std::string body = "<?xml version=\"1.0\"?>\r\n<s:Envelope "
                       "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:" +
                       action + " xmlns:u=\"" + xmlEscaped(service) + "\">";
    for (const auto& [name, value] : args)
        body += "<" + name + ">" + xmlEscaped(value) + "</" + name + ">";
    body += "</u:" + action + "></s:Body></s:Envelope>\r\n";
    HttpRequest request;
    request.method = "POST";
    request.headers = "Content-Type: text/xml; charset=\"utf-8\"\r\nSOAPAction: \"" + service +
                      "#" + action + "\"\r\n";
    request.body = std::move(body);
    const HttpResult http = httpFetch(control, request, kMaxSoapBytes, deadline);
    SoapReply reply;
    if (http.outcome != HttpResult::Outcome::Ok)
        return reply;
    reply.answered = true;
    NameValueParserData parsed{};
    ParseNameValue(http.body.data(), static_cast<int>(http.body.size()), &parsed);
    if (const char* code = GetValueFromNameValueList(&parsed, "errorCode")) {
        reply.errorCode = upnpErrorCode(code).value_or(-1);
        // The router's own words, cut to what a dialog line can carry.
        if (const char* description = GetValueFromNameValueList(&parsed, "errorDescription"))
            reply.errorDescription = std::string(description).substr(0, 160);
    } else if (http.status != 200) {
        reply.errorCode = -1;
    }
    for (NameValue* entry = parsed.l_head; entry != nullptr; entry = entry->l_next)
        reply.values.emplace_back(entry->name, entry->value);
    ClearNameValueList(&parsed);
    return reply;
}

std::string valueOf(const SoapReply& reply, const std::string& name) {
    for (const auto& [key, value] : reply.values) {
        if (key == name)
            return value;
    }
    return {};
}

class UpnpRouter : public Router {
public:
    UpnpRouter(HttpUrl control, std::string service, std::string local)
        : control_(std::move(control)), service_(std::move(service)), local_(std::move(local)) {}

    std::string method() const override { return "UPnP"; }
    std::string localAddress() const override { return local_; }

    RouterAnswer addMapping(std::uint16_t port, std::chrono::seconds lease) override {
        // A router that keeps only permanent mappings gets no second request with lease 0: that
        // mapping would outlive the program. The player is told and decides.
        const std::string p = std::to_string(port);
        return answerOf(
            call("AddPortMapping",
                 {{"NewRemoteHost", ""},
                  {"NewExternalPort", p},
                  {"NewProtocol", "TCP"},
                  {"NewInternalPort", p},
                  {"NewInternalClient", local_},
                  {"NewEnabled", "1"},
                  {"NewPortMappingDescription", "Pellory"},
                  {"NewLeaseDuration", std::to_string(std::max<long long>(1, lease.count()))}}));
    }

    RouterAnswer removeMapping(std::uint16_t port) override {
        return answerOf(call("DeletePortMapping", {{"NewRemoteHost", ""},
                                                   {"NewExternalPort", std::to_string(port)},
                                                   {"NewProtocol", "TCP"}}));
    }

    std::string mappedClient(std::uint16_t port) override {
        const SoapReply reply =
            call("GetSpecificPortMappingEntry", {{"NewRemoteHost", ""},
                                                 {"NewExternalPort", std::to_string(port)},
                                                 {"NewProtocol", "TCP"}});
        if (!reply.answered || reply.errorCode != 0)
            return {};
        return valueOf(reply, "NewInternalClient");
    }

    std::string externalAddress() override {
        const SoapReply reply = call("GetExternalIPAddress", {});
        if (!reply.answered || reply.errorCode != 0)
            return {};
        return valueOf(reply, "NewExternalIPAddress");
    }

private:
    SoapReply call(const std::string& action,
                   const std::vector<std::pair<std::string, std::string>>& args) {
        return soapCall(control_, service_, action, args, Clock::now() + kSoapWait);
    }

    static RouterAnswer answerOf(const SoapReply& reply) {
        if (!reply.answered)
            return {RouterAnswer::Kind::Silent, "the router did not answer"};
        if (reply.errorCode == 0)
            return {RouterAnswer::Kind::Done, {}};
        std::string reason = reply.errorDescription;
        if (reason.empty()) {
            const char* known = reply.errorCode > 0 ? strupnperror(reply.errorCode) : nullptr;
            reason = known != nullptr ? known : "unknown error";
        }
        if (reply.errorCode > 0)
            reason += " (UPnP error " + std::to_string(reply.errorCode) + ")";
        else if (!reply.errorDescription.empty())
            reason += " (an unknown UPnP error)";
        if (reply.errorCode == kConflictInMappingEntry)
            return {RouterAnswer::Kind::Conflict, reason};
        if (reply.errorCode == kOnlyPermanentLeasesSupported)
            return {RouterAnswer::Kind::PermanentOnly, reason};
        return {RouterAnswer::Kind::Refused, reason};
    }

    HttpUrl control_;
    std::string service_;
    std::string local_;
};

// The IGD that the description at `location` describes; nullptr when it is none, or the
// device does not answer by the deadline.
std::unique_ptr<Router> tryDevice(const std::string& location, Clock::time_point deadline) {
    const auto url = parseHttpUrl(location);
    if (!url)
        return nullptr;
    const HttpResult description = httpFetch(*url, HttpRequest{}, kMaxDescriptionBytes, deadline);
    if (description.outcome != HttpResult::Outcome::Ok || description.status != 200)
        return nullptr;
    IGDdatas data{};
    parserootdesc(description.body.data(), static_cast<int>(description.body.size()), &data);
    if (data.first.servicetype[0] == '\0' || data.first.controlurl[0] == '\0')
        return nullptr;
    UPNPUrls urls{};
    GetUPNPUrls(&urls, &data, location.c_str(), 0);
    std::optional<HttpUrl> control;
    if (urls.controlURL != nullptr)
        control = parseHttpUrl(urls.controlURL);
    FreeUPNPUrls(&urls);
    // The device is asked at its own address only: a description cannot send our requests to
    // another computer.
    if (!control || control->host != url->host)
        return nullptr;
    // An IGD that is one answers its control calls: ask once, within the device's time.
    const SoapReply status =
        soapCall(*control, data.first.servicetype, "GetStatusInfo", {}, deadline);
    if (!status.answered)
        return nullptr;
    return std::make_unique<UpnpRouter>(*control, data.first.servicetype,
                                        localIPv4Towards(control->host));
}

} // namespace

std::unique_ptr<Router> findUpnpRouter(Clock::time_point deadline) {
    SsdpSearch search;
    search.preferredHost = defaultGatewayIPv4();
    for (const std::string& location : searchDevices(search, deadline)) {
        const auto deviceDeadline = std::min(deadline, Clock::now() + kDeviceWait);
        if (Clock::now() >= deviceDeadline)
            break;
        if (auto router = tryDevice(location, deviceDeadline))
            return router;
    }
    return nullptr;
}

} // namespace pellory::router
