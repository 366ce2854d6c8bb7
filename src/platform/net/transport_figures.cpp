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
    if (has(offsetof(tcp_info, tcpi_dsack_dups) + sizeof info.tcpi_dsack_dups))
        figures.retransmitted = info.tcpi_total_retrans > info.tcpi_dsack_dups
                                    ? info.tcpi_total_retrans - info.tcpi_dsack_dups
                                    : 0;
    else
        figures.retransmitted = info.tcpi_total_retrans;
    if (has(offsetof(tcp_info, tcpi_data_segs_in) + sizeof info.tcpi_data_segs_in))
        figures.dataSegmentsIn = info.tcpi_data_segs_in;
    return figures;
}

void acknowledgeAtOnce(int descriptor) {
    // The kernel drops back to delaying its acknowledgements on its own, so this holds until
    // the next read only; an acknowledgement already waiting goes out now.
    const int on = 1;
    if (descriptor >= 0)
        setsockopt(descriptor, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

std::size_t bytesWaiting(int descriptor) {
    int count = 0;
    if (descriptor < 0 || ioctl(descriptor, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return static_cast<std::size_t>(count);
}

} // namespace pellory
