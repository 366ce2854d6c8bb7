#include "platform/net/transport_figures.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace pellory {

TransportFigures transportFigures(int descriptor) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (descriptor < 0 || getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return {};
    return {info.tcpi_rtt, info.tcpi_rttvar, info.tcpi_rto, info.tcpi_rcv_mss};
}

} // namespace pellory
