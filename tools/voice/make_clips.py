#!/usr/bin/env python3
"""Writes the till's two prompt sounds as 16-bit mono WAV files.

    python3 tools/voice/make_clips.py src/devices/voice/clips

suc.wav   two short rising tones (a scanned code found goods)
error.wav two low, rough tones (nothing found, or refused)

The clips are made from sine tones only, so they are this project's own; the
output is the same on every run (no randomness, no time stamps).
"""
import math
import os
import struct
import sys
import wave

RATE = 22050
FADE = 0.006  # seconds of fade at each edge of a tone, so it does not click


def tone(freqs, seconds, volume, harmonics=(1.0,)):
    """One tone: the sum of `freqs`' harmonics, faded in and out."""
    n = int(RATE * seconds)
    fade = int(RATE * FADE)
    weight = sum(harmonics) * len(freqs)
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for f in freqs:
            for k, h in enumerate(harmonics, start=1):
                v += h * math.sin(2 * math.pi * f * k * t)
        edge = min(1.0, i / fade, (n - 1 - i) / fade)
        out.append(volume * edge * v / weight)
    return out


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "suc.wav"),
          tone([1046.5], 0.07, 0.6) + silence(0.015) + tone([1568.0], 0.12, 0.6))
    rough = (1.0, 0.0, 0.45, 0.0, 0.25)  # odd harmonics: a buzz rather than a beep
    write(os.path.join(folder, "error.wav"),
          tone([220.0], 0.13, 0.7, rough) + silence(0.05) + tone([165.0], 0.2, 0.7, rough))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
