// SPDX-License-Identifier: GPL-3.0-or-later
// The transport's figures from SIO_TCP_INFO (Windows 10 1703 and later); where the system has no
// such call, every figure stays 0, which the readers take as "no measure".

#include "platform/net/transport_figures.h"

#include <winsock2.h>

#include <mstcpip.h>

namespace pellory {

TransportFigures transportFigures(int descriptor) {
    if (descriptor < 0)
        return {};
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD length = 0;
    if (WSAIoctl(static_cast<SOCKET>(descriptor), SIO_TCP_INFO, &version, sizeof version, &info,
                 sizeof info, &length, nullptr, nullptr) != 0 ||
        length < sizeof info)
        return {};
    TransportFigures figures;
    figures.smoothedUs = info.RttUs;
    // Windows gives one segment size for the connection, which both ends agree on, and no
    // estimate of the largest segment the partner sent: the same figure stands for both. Where
    // the connection carries timestamps, each segment holds 12 bytes less; taking the smaller
    // size keeps a full segment from passing as the short end of a write (a larger one only
    // means that the end of a write is found by time instead). Windows gives no retransmission
    // time-out either; the reader works it out from the round trip.
    const ULONG optionBytes = info.TimestampsEnabled ? 12 : 0;
    const std::uint32_t segment = info.Mss > optionBytes ? info.Mss - optionBytes : 0;
    figures.receivedSegmentSize = segment;
    figures.sentSegmentSize = segment;
    figures.advertisedSegmentSize = info.Mss;
    // Bytes rather than segments, and only its growth means anything.
    figures.outOfOrder = info.BytesReordered;
    return figures;
}

std::size_t bytesWaiting(int descriptor) {
    u_long count = 0;
    if (descriptor < 0 || ioctlsocket(static_cast<SOCKET>(descriptor), FIONREAD, &count) != 0)
        return 0;
    return static_cast<std::size_t>(count);
}

} // namespace pellory
