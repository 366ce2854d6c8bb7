// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/transport_figures.h"

// The kernel's own tcp_info: the C library's copy lacks the out-of-order count.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstddef>

namespace pellory {

TransportFigures transportFigures(int descriptor) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (descriptor < 0 || getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return {};
    TransportFigures figures{info.tcpi_rtt, info.tcpi_rttvar, info.tcpi_rto, info.tcpi_rcv_mss,
                             info.tcpi_advmss};
    // An older kernel fills less of the struct; what it leaves out stays 0 (no sign).
    const auto has = [&](std::size_t end) { return static_cast<std::size_t>(length) >= end; };
    figures.sentSegmentSize = info.tcpi_snd_mss;
    if (has(offsetof(tcp_info, tcpi_rcv_ooopack) + sizeof info.tcpi_rcv_ooopack))
        figures.outOfOrder = info.tcpi_rcv_ooopack;
    return figures;
}

std::size_t bytesWaiting(int descriptor) {
    int count = 0;
    if (descriptor < 0 || ioctl(descriptor, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return static_cast<std::size_t>(count);
}

} // namespace pellory
