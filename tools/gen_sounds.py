#!/usr/bin/env python3
"""Synthesises the game's short sound effects and its music loop as 16-bit mono WAV files.

Run from the repository root: python3 tools/gen_sounds.py
Writes assets/Resources/Prefabs/Audio/SFX/*.wav and assets/Resources/Prefabs/Audio/BGM/BGM.wav.
The sounds are deterministic (fixed random seed), so re-running changes nothing.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join("assets", "Resources", "Prefabs", "Audio")


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))


def env(i, n, attack=0.01, release=0.3):
    t = i / RATE
    length = n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (length - t) / (release * length)) if release > 0 else 1.0
    return a * max(0.0, r)


def tone(freqs, seconds, shape="sine", vol=0.6, slide=0.0):
    n = int(RATE * seconds)
    out = []
    phase = 0.0
    for i in range(n):
        f = freqs[min(len(freqs) - 1, i * len(freqs) // n)] * (1 + slide * i / n)
        phase += 2 * math.pi * f / RATE
        if shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
        elif shape == "saw":
            v = 2 * ((phase / (2 * math.pi)) % 1) - 1
        else:
            v = math.sin(phase)
        out.append(v * vol * env(i, n))
    return out


def noise(seconds, vol=0.7, decay=8.0, lowpass=0.5, seed=1):
    rnd = random.Random(seed)
    n = int(RATE * seconds)
    out, last = [], 0.0
    for i in range(n):
        last = last + lowpass * (rnd.uniform(-1, 1) - last)
        out.append(last * vol * math.exp(-decay * i / n))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


SFX = {
    "SelectButton": tone([880, 1320], 0.12),
    "DeclineButton": tone([440, 330], 0.15, "square", 0.3),
    "WinSection": tone([523, 659, 784], 0.4),
    "Win": tone([523, 659, 784, 1047], 0.8),
    "Lose": tone([392, 349, 311, 262], 0.8, "saw", 0.3),
    "BuyButton": tone([988, 1319], 0.2),
    "EquipObject": tone([660, 990], 0.18, "square", 0.25),
    "ChangeWeapon": mix(noise(0.15, 0.4, 6, 0.9, 2), tone([300], 0.15, "square", 0.2)),
    "ChangeSuit": tone([400, 600, 800], 0.25, "sine", 0.5, 0.2),
    "Checkpoint": tone([784, 1047], 0.3),
    "FastSlash": noise(0.18, 0.6, 4, 0.95, 3),
    "Explosion": noise(0.7, 0.9, 5, 0.15, 4),
    "BigExplosion": mix(noise(1.2, 1.0, 4, 0.08, 5), tone([60], 1.2, "sine", 0.5, -0.5)),
    "ThrowingObject": noise(0.25, 0.4, 3, 0.6, 6),
    "NormalPistol1": mix(noise(0.2, 0.9, 12, 0.5, 7), tone([180], 0.1, "square", 0.3, -0.6)),
    "NormalPistol2": mix(noise(0.22, 0.9, 11, 0.45, 8), tone([160], 0.1, "square", 0.3, -0.6)),
    "NormalPistol3": mix(noise(0.24, 0.9, 10, 0.4, 9), tone([140], 0.1, "square", 0.3, -0.6)),
    "GrumletHitted": mix(tone([220, 160], 0.2, "saw", 0.35), noise(0.1, 0.4, 10, 0.7, 10)),
    "get_gem": tone([1319, 1760], 0.15),
    "Reload": mix(noise(0.08, 0.5, 10, 0.9, 11), [0.0] * 2000 + noise(0.08, 0.5, 10, 0.9, 12)),
    "Empty_Gun_Lose": noise(0.06, 0.6, 14, 0.95, 13),
    "GetShooted": mix(noise(0.3, 0.8, 6, 0.3, 14), tone([120], 0.3, "saw", 0.4, -0.4)),
}


def music(seconds=4.0):
    notes = [262, 330, 392, 330, 294, 349, 440, 349]
    step = seconds / len(notes)
    out = []
    for k, f in enumerate(notes):
        seg = mix(tone([f], step, "square", 0.12), tone([f / 2], step, "sine", 0.25))
        out.extend(seg)
    return out


def main():
    for name, samples in SFX.items():
        write(os.path.join(OUT, "SFX", name + ".wav"), samples)
    write(os.path.join(OUT, "BGM", "BGM.wav"), music())


if __name__ == "__main__":
    main()
