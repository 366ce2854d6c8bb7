# SPDX-License-Identifier: GPL-3.0-or-later
"""The chat lines the players say, and how the partner's history shows them.

Every line is Windows-1252 text (one byte a character) that begins with a printable ASCII
character (a line that begins with any other code loses its first two characters on sending).
The long lines carry a fixed word or a message letter at each place where the transport may cut
the chat message into segments, so that a piece that starts there is a piece a faulty receiver
would take for a message of its own: "GOOD", "C5", "Uhttp", "START_DICE" and the like.
"""

PREFIX = "F10"  # the chat message of a player whose colour is black: "F", length 1, colour 0
SHOWN = ">> "  # how the partner's history shows a received line

# The TCP payload of one segment with timestamps: MTU - 20 (IPv4) - 20 (TCP) - 12 (options).
SEGMENT_PAYLOAD = {1500: 1448, 576: 524}

MARKERS = ["GOOD", "C5", "Uhttp://pellory.invalid/", "START_DICE", "BAD", "IES", "D66", "SHUFFLE",
           "GOODIES", "C5Uh", "START_CARDS1", "ZX"]

FILLER = ("Grüße aus Köln, café crème für 5 €, naïve façade – “Œuvre” ™ ‰ ¿Señor? Ærø ß "
          "GOOD luck, C5 is the card, see Uhttp://pellory.invalid and START_DICE soon. ")

SHORT = {
    "host": ["A", "GOOD", "C5", "Uhttp://pellory.invalid/", "START_DICE with é and €"],
    "client": ["b", "START_DICE", "GOODIES for the café", "C5Uh", "Uhttp"],
}
LONG = {
    "host": [60, 250, 521, 522, 1000, 1445, 1446, 3000],
    "client": [90, 400, 520, 700, 1300, 2000, 2999, 3000],
}


def long_line(length, seed):
    base = (FILLER * (length // len(FILLER) + 2))[seed % 17:]
    text = list(base[:length])
    text[0] = "L"
    # A marker where each segment boundary of either MTU falls inside the message.
    marker = seed
    for payload in SEGMENT_PAYLOAD.values():
        for offset in range(payload, length + len(PREFIX), payload):
            word = MARKERS[marker % len(MARKERS)]
            marker += 1
            start = offset - len(PREFIX)
            for i, ch in enumerate(word):
                if start + i < length:
                    text[start + i] = ch
    return "".join(text)


def lines_of(who):
    lines = list(SHORT[who]) + [long_line(n, i + (7 if who == "client" else 0))
                                for i, n in enumerate(LONG[who])]
    for line in lines:
        line.encode("cp1252")  # raises if a character has no single byte there
        assert 31 <= ord(line[0]) <= 126
    return lines


def interleaved():
    """(who, text) in the order they are said: the players take turns."""
    host, client = lines_of("host"), lines_of("client")
    order = []
    for i in range(max(len(host), len(client))):
        if i < len(host):
            order.append(("host", host[i]))
        if i < len(client):
            order.append(("client", client[i]))
    return order


def history_lines(text):
    return text.replace("\u2029", "\n").replace("\u2028", "\n").split("\n")


def classify(sent, history_text):
    """How a history shows the lines the partner sent, in order.

    Returns {"status": [one of whole, cut, merged, missing per sent line],
             "foreign": [shown partner lines that are none of these]}.
    A merge is two or more chat messages handled as one text: the history shows them as one
    line with the next message's "F10" inside. A cut line shows only its beginning.
    """
    shown = [line[len(SHOWN):] for line in history_lines(history_text) if line.startswith(SHOWN)]
    status = ["missing"] * len(sent)
    foreign = []
    i = 0
    for line in shown:
        explained = _explain(sent, i, line)
        if explained is None:
            # Lines lost in between: look further on for the line this one begins.
            for j in range(i + 1, len(sent)):
                explained = _explain(sent, j, line)
                if explained is not None:
                    break
        if explained is None:
            foreign.append(line)
            continue
        first, kinds = explained
        for k, kind in enumerate(kinds):
            status[first + k] = kind
        i = first + len(kinds)
    return {"status": status, "foreign": foreign}


def _explain(sent, i, line):
    """(i, kinds) when line is sent[i] whole, cut, or sent[i..] merged; else None."""
    kinds = []
    rest = line
    k = i
    while k < len(sent):
        if rest == sent[k]:
            kinds.append("whole")
            break
        if rest.startswith(sent[k] + PREFIX):
            kinds.append("full")
            rest = rest[len(sent[k]) + len(PREFIX):]
            k += 1
            continue
        if rest and sent[k].startswith(rest):
            kinds.append("cut")
        break
    if not kinds or kinds[-1] == "full" and k >= len(sent):
        return None
    if kinds[-1] == "full":
        return None
    if len(kinds) > 1:
        return i, ["merged"] * len(kinds)
    return i, kinds
