#!/usr/bin/env python3
"""Writes the demo's sounds into the demo folder:
    python3 examples/demo/art/make_sounds.py examples/demo
theme.mid        the music: a gentle tune in C major, two bars of melody over
                 a broken chord, for piano and strings (General MIDI)
click.wav        the click sound: a short soft blip
voice/akane01.wav  a voiced line: a sung vowel gliding up, as a stand-in
"""
import math
import os
import struct
import sys
import wave


def write_wav(path, samples, rate=22050):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s)))) for s in samples))


def click(rate=22050):
    n = int(0.035 * rate)
    return [9000 * math.exp(-t / (0.006 * rate)) * math.sin(2 * math.pi * 1800 * t / rate) for t in range(n)]


def voice(rate=22050):
    # A vowel: a pitch that glides from 220 to 300 Hz with harmonics shaped
    # by two formants (about an "a"), under a soft attack and release.
    n = int(1.2 * rate)
    out = []
    phase = 0.0
    for t in range(n):
        x = t / n
        f0 = 220 + 80 * x + 6 * math.sin(2 * math.pi * 5 * t / rate)
        phase += 2 * math.pi * f0 / rate
        s = 0.0
        for k in range(1, 16):
            fk = k * f0
            amp = math.exp(-((fk - 800) / 300) ** 2) + 0.6 * math.exp(-((fk - 1200) / 350) ** 2) + 0.2 / k
            s += amp * math.sin(k * phase)
        env = min(1.0, t / (0.05 * rate)) * min(1.0, (n - t) / (0.15 * rate))
        out.append(5000 * s * env)
    return out


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events):
    """events: (tick, bytes) in any order; returns an MTrk chunk."""
    data = b""
    now = 0
    for tick, msg in sorted(events, key=lambda e: e[0]):
        data += vlq(tick - now) + msg
        now = tick
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def theme():
    q = 480  # ticks per quarter note
    tempo = b"\xff\x51\x03" + (600000).to_bytes(3, "big")  # 100 beats a minute
    events = [(0, tempo), (0, b"\xc0\x00"), (0, b"\xc1\x30"), (0, b"\xb1\x07\x50")]
    melody = [(76, 1), (74, 1), (72, 2), (74, 1), (76, 1), (79, 2),
              (77, 1), (76, 1), (74, 1), (72, 1), (74, 4)]
    t = 0
    for note, beats in melody:
        events.append((t, bytes([0x90, note, 88])))
        events.append((t + beats * q - 20, bytes([0x80, note, 0])))
        t += beats * q
    chords = [(48, 55, 64), (53, 57, 65), (43, 50, 59), (48, 52, 55)]
    for bar, chord in enumerate(chords):
        start = bar * 4 * q
        for i, note in enumerate(chord + (chord[1],)):
            events.append((start + i * q, bytes([0x91, note, 60])))
            events.append((start + (i + 1) * q - 10, bytes([0x81, note, 0])))
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, q)
    return header + track(events)


def main():
    folder = sys.argv[1]
    os.makedirs(os.path.join(folder, "voice"), exist_ok=True)
    with open(os.path.join(folder, "theme.mid"), "wb") as f:
        f.write(theme())
    write_wav(os.path.join(folder, "click.wav"), click())
    write_wav(os.path.join(folder, "voice", "akane01.wav"), voice())


if __name__ == "__main__":
    main()
