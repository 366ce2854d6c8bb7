# SPDX-License-Identifier: GPL-3.0-or-later
"""What each program sent: the two byte streams of one TCP connection, from a capture file.

The capture is taken on a tap device, so it holds every segment once as sent and again for each
retransmission; the stream is put together by sequence number, which also shows whether the
capture missed a part. The stream is then read as the messages this lab expects, in order: a
byte that fits none of them is something a program sent that nobody asked for.
"""

import re
import struct


def streams(pcap_path, port, arrivals=None, copies=None):
    """{(src, dst): (bytes, holes)} for each direction of the connection on port.

    With a dict for `arrivals`, also fills it with {(src, dst): [(offset, length, seconds)]}:
    each segment with the time of its last capture (a copy that the loss rule dropped is seen
    first, the retransmission that got through later). With a dict for `copies`, fills it with
    {(src, dst): [(offset, length, seconds)]}: every copy, in the order captured."""
    with open(pcap_path, "rb") as f:
        data = f.read()
    if len(data) < 24:
        return {}
    magic = struct.unpack("<I", data[:4])[0]
    endian = "<" if magic in (0xA1B2C3D4, 0xA1B23C4D) else ">"
    linktype = struct.unpack(endian + "I", data[20:24])[0]
    if linktype != 1:
        raise RuntimeError(f"capture link type {linktype}, not Ethernet")
    pos = 24
    start = {}  # direction -> initial sequence number + 1
    pieces = {}  # direction -> {offset: payload}
    while pos + 16 <= len(data):
        seconds, fraction, caplen, _ = struct.unpack(endian + "IIII", data[pos:pos + 16])
        stamp = seconds + fraction / (1e9 if magic == 0xA1B23C4D else 1e6)
        if pos + 16 + caplen > len(data):
            break  # a capture still being written ends in a part of a record
        frame = data[pos + 16:pos + 16 + caplen]
        pos += 16 + caplen
        if len(frame) < 14 + 20 or frame[12:14] != b"\x08\x00":
            continue
        ip = frame[14:]
        header = (ip[0] & 0x0F) * 4
        total = struct.unpack(">H", ip[2:4])[0]
        if ip[9] != 6:
            continue
        src, dst = ".".join(map(str, ip[12:16])), ".".join(map(str, ip[16:20]))
        tcp = ip[header:total]
        sport, dport, seq = struct.unpack(">HHI", tcp[:8])
        if port not in (sport, dport):
            continue
        flags = tcp[13]
        offset = (tcp[12] >> 4) * 4
        payload = tcp[offset:]
        direction = (f"{src}:{sport}", f"{dst}:{dport}")
        if flags & 0x02:  # SYN
            start[direction] = (seq + 1) & 0xFFFFFFFF
            continue
        if direction not in start or not payload:
            continue
        relative = (seq - start[direction]) & 0xFFFFFFFF
        pieces.setdefault(direction, {})[relative] = payload
        if arrivals is not None:
            arrivals.setdefault(direction, {})[relative] = (relative, len(payload), stamp)
        if copies is not None:
            copies.setdefault(direction, []).append((relative, len(payload), stamp))
    result = {}
    for direction, parts in pieces.items():
        size = max(o + len(p) for o, p in parts.items())
        stream = bytearray(size)
        covered = bytearray(size)
        for o, p in parts.items():
            stream[o:o + len(p)] = p
            covered[o:o + len(p)] = b"\x01" * len(p)
        result[direction] = (bytes(stream), covered.count(0))
    if arrivals is not None:
        for direction in list(arrivals):
            arrivals[direction] = sorted(arrivals[direction].values())
    return result


def undecidable_pair(copies, first, second, round_trip_ms):
    """Why the receiver cannot tell two writes apart, or None where it can.

    copies: every captured copy of the direction's segments (as from streams), at the receiver;
    first and second: the byte ranges (start, end) of the two writes. The receiver sees them as
    two only if it saw a gap of a round trip (or 50 ms) between them and no sign of loss: a lost
    or resent segment of either write, or one that came out of order, leaves the second write
    in one read with the first's end."""
    start, end = first[0], second[1]
    seen = [(o, n, t) for o, n, t in copies if o < end and o + n > start]
    offsets = [o for o, _, _ in seen]
    if len(set(offsets)) != len(offsets):
        return "a segment of the two writes was lost or sent again"
    if offsets != sorted(offsets):
        return "the segments of the two writes came out of order"
    last_of_first = max((t for o, n, t in seen if o < first[1]), default=None)
    first_of_second = min((t for o, n, t in seen if o + n > second[0]), default=None)
    if last_of_first is None or first_of_second is None:
        return "the capture missed one of the writes"
    gap = 1000 * (first_of_second - last_of_first)
    if gap < max(round_trip_ms, 50):
        return f"the second write came {gap:.0f} ms after the first, under the round trip"
    return None


def arrival_of(segments, start, length):
    """(segments, milliseconds from the first to the last) of the byte range start..start+length."""
    times = [t for offset, size, t in segments if offset < start + length and offset + size > start]
    if not times:
        return 0, 0.0
    return len(times), round(1000 * (max(times) - min(times)), 1)


# The messages a program of this session may send, besides the chat lines.
_MESSAGE = re.compile(
    rb"ACCEPTED|GOOD|BAD|START_CARDS1|START_CARDS2|START_DICE|SHUFFLE|C\d{1,2}|D[1-6][1-6]|I[0-9.]+"
)


def messages(stream, chat_lines, chat_positions=None):
    """Reads a stream as messages: (list of (kind, bytes), error or None).

    With a list for `chat_positions`, fills it with (offset, length) of each chat message.

    Chat messages must come as the given lines, in order ("F10" and the text in Windows-1252);
    every other message must be one of this session's fixed words or letter-led kinds.
    """
    chat = [b"F10" + line.encode("cp1252") for line in chat_lines]
    found = []
    if chat_positions is None:
        chat_positions = []
    pos = 0
    next_chat = 0
    while pos < len(stream):
        if stream[pos:pos + 1] == b"F":
            if next_chat < len(chat) and stream.startswith(chat[next_chat], pos):
                found.append(("chat", chat[next_chat]))
                chat_positions.append((pos, len(chat[next_chat])))
                pos += len(chat[next_chat])
                next_chat += 1
                continue
            return found, f"at byte {pos}: a chat message that is not line {next_chat + 1} as said: " \
                          f"{stream[pos:pos + 40]!r}"
        match = _MESSAGE.match(stream, pos)
        if not match:
            return found, f"at byte {pos}: bytes that are no message of this session: {stream[pos:pos + 40]!r}"
        word = match.group()
        kind = word[:1].decode() if word[:1] in (b"C", b"D", b"I") and word[1:2].isdigit() else word.decode()
        found.append((kind, word))
        pos = match.end()
    if next_chat != len(chat):
        return found, f"only {next_chat} of the {len(chat)} chat lines were sent"
    return found, None


def count(found, kind):
    return sum(1 for k, _ in found if k == kind)
