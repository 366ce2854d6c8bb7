#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The partner of the installed program: a bare client that joins its game and shares a sound by
a path of its own desktop, while the null sink the program plays into is recorded. Then it finds
the sound in the recording and checks that it is the installed file.

  shared_sound_partner.py PORT WAVE OUT-DIR

PORT: where the program hosts on 127.0.0.1 (run inside the program's network namespace).
WAVE: the installed file the program should play, the reference it is measured against.
PULSE_SERVER names the audio server whose sink "lab" the program plays into; the recording is
kept as OUT-DIR/shared-sound.wav. Prints one line of figures; exit status 0 when the sound was
heard, 1 otherwise.
"""

import socket
import subprocess
import sys
import threading
import time
import wave

import numpy as np

RATE = 44100
THRESHOLD = 1000  # |sample| that counts as sound; the null sink's silence is digital zero


def load_wave(path):
    """The file's samples, resampled to the recording's rate."""
    with wave.open(path, "rb") as w:
        rate, width, frames = w.getframerate(), w.getsampwidth(), w.readframes(w.getnframes())
    a = np.frombuffer(frames, "<i2" if width == 2 else np.uint8).astype(np.float64)
    if width == 1:
        a = (a - 128) * 256
    position = np.arange(int(len(a) * RATE / rate)) * rate / RATE
    return np.interp(position, np.arange(len(a)), a)


def main():
    port, reference, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    received = b""
    deadline = time.monotonic() + 10
    while b"ACCEPTED" not in received and time.monotonic() < deadline:
        received += sock.recv(4096)
    if b"ACCEPTED" not in received:
        print(f"FAIL: the host did not accept: {received!r}")
        return 1
    sock.sendall(b"I127.0.0.1")
    # The connection chime (2.43 s) rings out first: a shared sound asked for while another
    # plays is dropped.
    time.sleep(3.0)

    recorder = subprocess.Popen(
        ["parec", "--device=lab.monitor", "--raw", "--format=s16le", f"--rate={RATE}",
         "--channels=1", "--latency-msec=20"], stdout=subprocess.PIPE)
    chunks = []
    reader = threading.Thread(target=lambda: chunks.extend(iter(lambda: recorder.stdout.read(4096), b"")),
                              daemon=True)
    reader.start()
    # The recording runs before the sound is asked for: its start is not lost to the recorder's.
    deadline = time.monotonic() + 10
    while sum(map(len, chunks)) < RATE and time.monotonic() < deadline:
        time.sleep(0.05)
    # The partner's own desktop names the file by its own folder; only the name counts.
    sock.sendall(b"ZC:\\Users\\ann\\Music\\bell.wav")
    time.sleep(3.0)
    recorder.terminate()
    recorder.wait(timeout=10)
    reader.join(timeout=10)
    raw = b"".join(chunks)
    sock.close()

    a = np.frombuffer(raw[: len(raw) // 2 * 2], "<i2").astype(np.float64)
    with wave.open(f"{out}/shared-sound.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(a.astype("<i2").tobytes())
    loud = np.nonzero(np.abs(a) > THRESHOLD)[0]
    if len(loud) == 0:
        print(f"FAIL: nothing came out in {len(a) / RATE:.1f} s of recording")
        return 1

    # The recording matched against the installed file: the best normalised correlation of half
    # a second of the file anywhere in it, and how long the sound lasted against the file.
    ref = load_wave(reference)
    piece = ref[int(0.2 * RATE) : int(0.7 * RATE)]
    # The mixer's resampling leaves images of the sound above the file's own band: only that
    # band counts.
    spectrum = np.fft.rfft(a)
    spectrum[int(len(a) * 10000 / RATE) :] = 0
    a_band = np.fft.irfft(spectrum, len(a))
    size = 1 << int(np.ceil(np.log2(len(a) + len(piece))))
    scores = np.fft.irfft(np.fft.rfft(a_band, size) * np.conj(np.fft.rfft(piece, size)), size)
    scores = scores[: len(a) - len(piece) + 1]
    energy = np.sqrt(np.convolve(a_band ** 2, np.ones(len(piece)), "valid"))
    score = scores / (energy * np.linalg.norm(piece) + 1e-9)
    # Only where something sounds: a near silent stretch matches anything.
    score[energy < 0.1 * np.max(energy)] = 0
    best = int(np.argmax(score))
    # Each measured against its own peak, so the mixer's gain does not count.
    def span(x):
        above = np.nonzero(np.abs(x) > 0.02 * np.max(np.abs(x)))[0]
        return (above[-1] - above[0]) / RATE
    # From the bell's own start (the matched piece begins 0.2 s into the file): a chime that was
    # still ending when the recording began is not the bell's length. A shared sound starts
    # only once the program's sounds have ended, so nothing of it follows the bell's start.
    onset = max(0, best - int(0.25 * RATE))
    heard_for, ref_for = span(a[onset:]), span(ref)
    peak = int(np.max(np.abs(a)))
    print(f"heard: sound from {loud[0] / RATE:.3f} s into the recording, the bell from "
          f"{onset / RATE:.3f} s, lasting {heard_for:.2f} s "
          f"(the file {ref_for:.2f} s), peak {peak}, match with the installed file {score[best]:.3f}")
    if score[best] < 0.8:
        print("FAIL: what came out is not the installed file")
        return 1
    if abs(heard_for - ref_for) > 0.25 * ref_for:
        print("FAIL: the sound did not play whole")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
