#!/usr/bin/env python3
"""Synthesises the game's sound effects and its music track as 16-bit mono WAV files.

Run from the repository root: python3 tools/gen_sounds.py            (writes everything)
                              python3 tools/gen_sounds.py --report   (levels only, no writing)
Writes assets/Resources/Prefabs/Audio/SFX/*.wav and assets/Resources/Prefabs/Audio/BGM/BGM.wav.

Everything is made here from oscillators, noise, filters and envelopes (standard library
only); a fixed random seed per sound makes a re-run byte-identical.

Mixing: action effects are normalised to a peak of -1 dBFS, interface sounds to -5 dBFS, the music
to a peak of -12 dBFS with its
loudness well under the effects' (the report prints peak and RMS of every file), so shots,
hits and explosions sit over the music. The music is 32 bars at 120 beats per minute (64 s);
it is rendered into a circular buffer, so the tails of the last bar's notes ring on into the
first samples and the loop has no seam.
"""
import math
import os
import random
import struct
import sys
import wave
from array import array

RATE = 22050
OUT = os.path.join("assets", "Resources", "Prefabs", "Audio")
TAU = 2 * math.pi


# ---------------------------------------------------------------- building blocks

def silence(seconds):
    return array("f", bytes(4 * int(RATE * seconds)))


def osc(freq, seconds, shape="sine", glide_to=None, curve=1.0, phase=0.0):
    """One oscillator; the frequency glides from freq to glide_to (exponential-ish with curve)."""
    n = int(RATE * seconds)
    out = array("f", bytes(4 * n))
    f1 = freq if glide_to is None else glide_to
    for i in range(n):
        u = (i / n) ** curve
        f = freq + (f1 - freq) * u
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(TAU * p)
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "saw":
            v = 2.0 * p - 1.0
        elif shape == "tri":
            v = 4.0 * abs(p - 0.5) - 1.0
        else:
            raise ValueError(shape)
        out[i] = v
    return out


def white(seconds, seed):
    rnd = random.Random(seed)
    n = int(RATE * seconds)
    return array("f", (rnd.uniform(-1.0, 1.0) for _ in range(n)))


def lowpass(x, cutoff, cutoff_end=None):
    """One-pole low-pass; the cutoff (Hz) may sweep linearly to cutoff_end."""
    out = array("f", x)
    n = len(x)
    y = 0.0
    c1 = cutoff if cutoff_end is None else cutoff_end
    for i in range(n):
        c = cutoff + (c1 - cutoff) * i / max(1, n)
        a = 1.0 - math.exp(-TAU * c / RATE)
        y += a * (x[i] - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return array("f", (a - b for a, b in zip(x, lp)))


def bandpass(x, lo, hi):
    return lowpass(highpass(x, lo), hi)


def resonant(x, cutoff, q=4.0, cutoff_end=None):
    """State-variable low-pass with resonance, for bass and sweeps."""
    out = array("f", x)
    n = len(x)
    low = band = 0.0
    damp = 1.0 / q
    c1 = cutoff if cutoff_end is None else cutoff_end
    for i in range(n):
        c = cutoff + (c1 - cutoff) * i / max(1, n)
        f = 2.0 * math.sin(math.pi * min(c, RATE / 6) / RATE)
        low += f * band
        high = x[i] - low - damp * band
        band += f * high
        out[i] = low
    return out


def envelope(x, attack=0.002, decay=0.1, sustain=0.0, release=0.05, hold=None):
    """Attack, exponential decay towards sustain, release over the last `release` seconds."""
    out = array("f", x)
    n = len(x)
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    end_hold = n - r if hold is None else min(n, int(hold * RATE))
    k = math.exp(-1.0 / max(1e-4, decay * RATE))
    level = 1.0
    for i in range(n):
        if i < a:
            g = i / a
        else:
            level = sustain + (level - sustain) * k
            g = level
        if i >= end_hold:
            g *= max(0.0, 1.0 - (i - end_hold) / max(1, n - end_hold))
        out[i] = x[i] * g
    return out


def gain(x, g):
    return array("f", (v * g for v in x))


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = array("f", bytes(4 * n))
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def delay(x, seconds):
    return silence(seconds) + array("f", x)


def shape_soft(x, drive=1.0):
    return array("f", (math.tanh(v * drive) for v in x))


def normalise(x, peak_db):
    peak = max(abs(v) for v in x) or 1.0
    return gain(x, 10 ** (peak_db / 20) / peak)


def fade_out(x, seconds=0.01):
    """A few ms to zero at the end, so no clip stops on a click."""
    out = array("f", x)
    m = min(len(out), int(seconds * RATE))
    for i in range(m):
        out[len(out) - 1 - i] *= i / m
    return out


# ---------------------------------------------------------------- effects

def gunshot(seed, body_hz, crack_hz, length, tail):
    """A crack (bright noise, very short), a low thump (pitch-dropping sine) and a room tail."""
    crack = envelope(highpass(white(0.05, seed), crack_hz), 0.0005, 0.012, release=0.01)
    thump = envelope(osc(body_hz, 0.18, "sine", body_hz * 0.35, 0.5), 0.001, 0.05, release=0.04)
    body = envelope(lowpass(white(length, seed + 1), 2200, 500), 0.001, 0.06, release=0.05)
    room = envelope(lowpass(white(tail, seed + 2), 900, 300), 0.01, tail * 0.4, release=tail * 0.5)
    return shape_soft(mix(gain(crack, 0.9), gain(thump, 0.8), gain(body, 0.7), gain(delay(room, 0.02), 0.25)), 2.5)


def explosion(seed, seconds, low_hz):
    """A boom: a falling sub tone, a wide noise burst darkening over time, and crackle."""
    boom = envelope(osc(low_hz, seconds, "sine", low_hz * 0.4, 0.6), 0.003, seconds * 0.35, release=seconds * 0.3)
    rumble = envelope(lowpass(lowpass(white(seconds, seed), 1500, 90), 900, 90), 0.002, seconds * 0.3,
                      release=seconds * 0.4)
    rnd = random.Random(seed + 7)
    crackle = silence(seconds)
    for _ in range(int(seconds * 40)):
        at = int(rnd.uniform(0.02, seconds * 0.7) * RATE)
        pop = envelope(highpass(white(0.01, rnd.randrange(1 << 30)), 1500), 0.0005, 0.003, release=0.004)
        amp = rnd.uniform(0.04, 0.15) * math.exp(-3 * at / (seconds * RATE))
        for i, v in enumerate(pop):
            if at + i < len(crackle):
                crackle[at + i] += v * amp
    return shape_soft(mix(gain(boom, 1.0), gain(rumble, 2.5), crackle), 1.3)


def whoosh(seed, seconds, f0, f1):
    """Air moved past the ear: band-limited noise swept in pitch, swelling and fading."""
    n = white(seconds, seed)
    swept = resonant(n, f0, 2.5, f1)
    out = array("f", swept)
    total = len(out)
    for i in range(total):
        u = i / total
        out[i] *= math.sin(math.pi * u) ** 1.5
    return out


def click(seed, hz, seconds=0.03):
    """A short mechanical click: filtered noise tick plus a damped ring."""
    tick = envelope(bandpass(white(seconds, seed), hz * 0.5, hz * 2), 0.0003, 0.004, release=0.005)
    ring = envelope(osc(hz, seconds, "sine"), 0.0003, 0.008, release=0.005)
    return mix(gain(tick, 1.0), gain(ring, 0.35))


def blip(freqs, note, shape="tri", decay=0.08, vol=1.0):
    """Notes one after another, each `note` seconds, with a bright attack: UI sounds and jingles."""
    parts = [gain(envelope(mix(osc(f, note, shape), gain(osc(f * 2, note, "sine"), 0.3)),
                          0.002, decay, 0.15, note * 0.3), vol) for f in freqs]
    out = array("f")
    for p in parts:
        out += p
    return out


def chord_hit(freqs, seconds, shape="saw", cutoff=3000):
    voices = [envelope(osc(f, seconds, shape), 0.005, seconds * 0.4, 0.2, seconds * 0.4) for f in freqs]
    return lowpass(mix(*voices), cutoff, cutoff * 0.3)


def make_sfx():
    s = {}
    # Buttons: a soft tap with a pitched body; decline goes down.
    s["SelectButton"] = mix(click(101, 2400, 0.02), delay(blip([880, 1320], 0.06, "tri", 0.04), 0.004))
    s["DeclineButton"] = mix(click(102, 1200, 0.02), delay(blip([523, 392], 0.08, "tri", 0.05), 0.004))
    s["BuyButton"] = mix(click(103, 3000, 0.02), blip([1047, 1319, 1568, 2093], 0.06, "tri", 0.05))
    s["EquipObject"] = mix(click(104, 1800, 0.04), delay(click(105, 900, 0.05), 0.05),
                           delay(blip([784], 0.1, "tri", 0.05, 0.6), 0.05))
    s["ChangeWeapon"] = mix(click(106, 1500, 0.04), delay(click(107, 2500, 0.04), 0.07),
                            delay(gain(whoosh(108, 0.12, 800, 3000), 0.4), 0.0))
    s["ChangeSuit"] = mix(whoosh(109, 0.3, 400, 2500), delay(blip([659, 988], 0.08, "sine", 0.06, 0.5), 0.15))
    # Progress jingles.
    s["Checkpoint"] = blip([784, 1175], 0.1, "tri", 0.08)
    s["WinSection"] = blip([523, 659, 784, 1047], 0.09, "tri", 0.07)
    s["Win"] = mix(blip([523, 659, 784], 0.12, "square", 0.06, 0.5),
                   delay(chord_hit([523, 659, 784, 1047], 0.9, "saw", 4000), 0.36))
    s["Lose"] = mix(blip([392, 370, 349], 0.2, "tri", 0.15, 0.5),
                    delay(gain(chord_hit([262, 311, 370], 0.9, "saw", 1500), 0.8), 0.6))
    s["get_gem"] = mix(blip([1568, 2349], 0.05, "sine", 0.05), delay(gain(osc(3136, 0.12, "sine"), 0.0), 0.0),
                       delay(envelope(osc(3136, 0.15, "sine"), 0.001, 0.05, release=0.05), 0.05))
    # Weapons: three pistols of different calibre, a throw, a slash, dry fire, reload.
    s["NormalPistol1"] = gunshot(201, 150, 2500, 0.12, 0.25)
    s["NormalPistol2"] = gunshot(202, 120, 2000, 0.15, 0.3)
    s["NormalPistol3"] = gunshot(203, 95, 1600, 0.18, 0.35)
    s["ThrowingObject"] = whoosh(204, 0.3, 300, 1800)
    s["FastSlash"] = mix(whoosh(205, 0.16, 1500, 6000), delay(gain(envelope(highpass(white(0.05, 206), 4000),
                                                                           0.0005, 0.01), 0.5), 0.1))
    s["Empty_Gun_Lose"] = mix(click(207, 2000, 0.03), delay(click(208, 3200, 0.02), 0.015))
    s["Reload"] = mix(click(209, 1400, 0.05), delay(whoosh(210, 0.08, 2000, 700), 0.06),
                      delay(click(211, 1100, 0.05), 0.16), delay(click(212, 2600, 0.03), 0.2))
    # Hits: a meaty thud with a grunt-like vowel for the enemy, a harder one for the character.
    grunt = resonant(envelope(osc(140, 0.22, "saw", 90), 0.005, 0.08, release=0.08), 700, 5, 400)
    thud = envelope(lowpass(white(0.12, 213), 1200, 200), 0.001, 0.03, release=0.05)
    smack = envelope(bandpass(white(0.04, 214), 800, 5000), 0.0005, 0.008, release=0.01)
    # Driven hard so the short hit reads over the music like the shot that caused it.
    s["GrumletHitted"] = shape_soft(mix(gain(smack, 0.8), gain(thud, 1.0), delay(gain(grunt, 0.6), 0.02)), 4.0)
    s["GetShooted"] = mix(gunshot(215, 110, 2000, 0.1, 0.2),
                          delay(envelope(osc(300, 0.5, "saw", 80), 0.002, 0.15, release=0.2), 0.03))
    # Explosions: a small one and the explosive's big blast.
    s["Explosion"] = explosion(301, 0.9, 90)
    s["BigExplosion"] = explosion(302, 1.8, 70)
    # Interface sounds sit a little under the action ones.
    ui = {"SelectButton", "DeclineButton", "BuyButton", "EquipObject", "ChangeWeapon", "ChangeSuit", "get_gem",
          "Checkpoint", "WinSection"}
    return {k: fade_out(normalise(v, -5.0 if k in ui else -1.0)) for k, v in s.items()}


# ---------------------------------------------------------------- music

BPM = 120
BEAT = 60.0 / BPM
BARS = 32
STEP = BEAT / 4  # sixteenth note
NOTE = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def chord(root, minor):
    r = NOTE[root]
    return [r, r + (3 if minor else 4), r + 7]


# Eight-bar phrases: A (minor drive), B (lift), A, C (break with a turnaround).
PHRASES = {
    "A": [("A", True), ("F", False), ("C", False), ("G", False)] * 2,
    "B": [("D", True), ("A", True), ("F", False), ("E", False)] * 2,
    "C": [("F", False), ("G", False), ("A", True), ("A", True), ("D", True), ("F", False), ("G", False), ("E", False)],
}
FORM = ["A", "B", "A", "C"]


class Track:
    """A circular buffer the length of the loop; notes that run past the end wrap to the start."""

    def __init__(self, seconds):
        self.n = int(round(seconds * RATE))
        self.buf = array("f", bytes(4 * self.n))

    def add(self, at_seconds, samples, vol=1.0):
        start = int(round(at_seconds * RATE))
        n = self.n
        buf = self.buf
        for i, v in enumerate(samples):
            buf[(start + i) % n] += v * vol


def kick():
    return envelope(mix(osc(110, 0.35, "sine", 42, 0.35), gain(envelope(highpass(white(0.01, 401), 2000), 0.0005, 0.002), 0.3)),
                    0.001, 0.12, release=0.1)


def snare():
    tone_ = envelope(osc(200, 0.15, "tri", 160), 0.001, 0.04, release=0.05)
    rattle = envelope(bandpass(white(0.2, 402), 1200, 7000), 0.001, 0.06, release=0.08)
    return mix(gain(tone_, 0.6), gain(rattle, 0.9))


def hat(seed, open_=False):
    length = 0.2 if open_ else 0.05
    return envelope(highpass(white(length, seed), 7000), 0.0005, 0.06 if open_ else 0.012, release=length * 0.4)


def bass_note(midi, seconds, cutoff):
    raw = mix(osc(hz(midi), seconds, "saw"), gain(osc(hz(midi) / 2, seconds, "square"), 0.4))
    return envelope(resonant(raw, cutoff, 3.0, cutoff * 0.5), 0.003, 0.15, 0.5, 0.03)


def pad_chord(notes, seconds, phase_seed):
    rnd = random.Random(phase_seed)
    voices = []
    for m in notes:
        for det in (-0.12, 0.12):
            voices.append(osc(hz(m + 0.0) * 2 ** (det / 12), seconds, "saw", phase=rnd.random()))
    body = lowpass(mix(*voices), 1400)
    return envelope(body, 0.25, 1.0, 0.8, 0.3)


def pluck(midi, seconds):
    return envelope(lowpass(mix(osc(hz(midi), seconds, "square"), gain(osc(hz(midi) * 2, seconds, "saw"), 0.3)),
                            4000, 900), 0.002, 0.09, 0.0, seconds * 0.3)


def lead(midi, seconds):
    vib = osc(5.5, seconds, "sine")
    n = int(seconds * RATE)
    out = array("f", bytes(4 * n))
    phase = 0.0
    f0 = hz(midi)
    for i in range(n):
        f = f0 * (1 + 0.004 * vib[i] * min(1.0, i / (0.15 * RATE)))
        phase += f / RATE
        p = phase % 1.0
        out[i] = (1.0 if p < 0.5 else -1.0) * 0.5 + (2 * p - 1) * 0.5
    return envelope(lowpass(out, 3200), 0.01, 0.3, 0.6, min(0.08, seconds * 0.3))


def music():
    length = BARS * 4 * BEAT
    drums, bass, pads, arp, mel = (Track(length) for _ in range(5))
    rnd = random.Random(77)
    k, sn = kick(), snare()
    hats = [hat(500 + i) for i in range(4)]
    ohat = hat(510, True)
    bars = [c for p in FORM for c in PHRASES[p]]
    bar_len = 4 * BEAT
    for b, (root, minor) in enumerate(bars):
        t0 = b * bar_len
        phrase = FORM[b // 8]
        in_phrase = b % 8
        notes = chord(root, minor)
        base = 45 + notes[0] if notes[0] <= 7 else 33 + notes[0]  # bass register A1..G2
        # Drums: four-on-the-floor-ish kick with a syncopated extra, backbeat snare, sixteenth hats.
        kicks = [0, 8] + ([10] if b % 2 else [6]) + ([14] if in_phrase == 7 else [])
        if phrase == "C" and in_phrase < 4:
            kicks = [0]  # the break thins out
        for s in kicks:
            drums.add(t0 + s * STEP, k, 1.0)
        for s in (4, 12):
            drums.add(t0 + s * STEP, sn, 0.7 if not (phrase == "C" and in_phrase < 4) else 0.35)
        if in_phrase == 7:
            for s in (13, 14, 15):
                drums.add(t0 + s * STEP, sn, 0.3 + 0.1 * (s - 13))
        for s in range(16):
            if phrase == "C" and in_phrase < 4 and s % 4:
                continue
            drums.add(t0 + s * STEP, hats[s % 4], 0.35 if s % 2 else 0.22)
        if in_phrase % 2 == 1:
            drums.add(t0 + 14 * STEP, ohat, 0.25)
        # Bass: driving eighths on the root with an octave jump and a fifth at the end of the bar.
        pattern = [0, 0, 12, 0, 0, 12, 7, 10 if minor else 11] if phrase != "C" or in_phrase >= 4 else [0, None, None, None, 7, None, None, None]
        for e, off in enumerate(pattern):
            if off is None:
                continue
            bass.add(t0 + e * 2 * STEP, bass_note(base + off, 2 * STEP * 0.9, 900 if phrase != "B" else 1300), 0.55)
        # Pads hold the chord for the bar.
        pads.add(t0, pad_chord([60 + n if n < 5 else 48 + n for n in notes], bar_len * 1.02, b), 0.18)
        # Arpeggio in the B and C phrases.
        if phrase in ("B", "C"):
            seq = [notes[0], notes[1], notes[2], notes[1] + 12 - 12, notes[2], notes[0] + 12, notes[2], notes[1]]
            for s in range(16):
                m = 72 + seq[s % 8] - (12 if seq[s % 8] > 9 else 0)
                arp.add(t0 + s * STEP, pluck(m, STEP * 1.5), 0.12 if s % 4 else 0.17)
        # Lead melody in the A phrases: chord tones with passing steps, answering every two bars.
        if phrase == "A" and b >= 8 or (phrase == "A" and in_phrase >= 4):
            scale = [0, 2, 3, 5, 7, 8, 10]  # A natural minor over the progression
            t = 0
            while t < 16:
                dur = rnd.choice([2, 2, 4, 4, 6]) if in_phrase % 2 == 0 else rnd.choice([2, 4, 8])
                dur = min(dur, 16 - t)
                if rnd.random() < 0.2 and t > 0:
                    t += dur
                    continue
                if t == 0 or rnd.random() < 0.6:
                    m = 69 + ((notes[rnd.randrange(3)] - 9) % 12)
                else:
                    m = 69 + scale[rnd.randrange(len(scale))]
                mel.add(t0 + t * STEP, lead(m, dur * STEP * 0.95), 0.16)
                t += dur
    out = mix(gain(drums.buf, 0.8), bass.buf, pads.buf, arp.buf, mel.buf)
    # Gentle glue: soft saturation, then level for sitting under the effects.
    return normalise(shape_soft(out, 1.2), -12.0)


# ---------------------------------------------------------------- output and levels

def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = array("h", (int(max(-1.0, min(1.0, v)) * 32767) for v in samples))
    if sys.byteorder == "big":
        data.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def levels(samples):
    """Peak, RMS over the whole file, and the loudest 50 ms window's RMS (what the ear hears)."""
    peak = max(abs(v) for v in samples) or 1e-9
    rms = math.sqrt(sum(v * v for v in samples) / max(1, len(samples))) or 1e-9
    w = int(0.05 * RATE)
    loud = 1e-9
    for start in range(0, max(1, len(samples) - w + 1), w // 4):
        seg = samples[start:start + w]
        loud = max(loud, math.sqrt(sum(v * v for v in seg) / max(1, len(seg))))
    return 20 * math.log10(peak), 20 * math.log10(rms), 20 * math.log10(loud)


def centroid(samples, bins=48):
    """Power-weighted spectral centroid (Hz) of the first 2048 samples: low for booms, high for cracks and taps."""
    seg = samples[:2048]
    n = len(seg)
    num = den = 0.0
    for k in range(1, bins + 1):
        f = k * (RATE / 2) / bins
        re_ = sum(seg[i] * math.cos(TAU * f * i / RATE) for i in range(n))
        im = sum(seg[i] * math.sin(TAU * f * i / RATE) for i in range(n))
        mag = re_ * re_ + im * im
        num += f * mag
        den += mag
    return num / den if den else 0.0


def seam(samples):
    """Largest step between the last and first sample against the track's typical step."""
    jump = abs(samples[0] - samples[-1])
    typical = sum(abs(samples[i + 1] - samples[i]) for i in range(0, len(samples) - 1, 97)) / (len(samples) // 97)
    return jump, typical


def main():
    report_only = "--report" in sys.argv
    sfx = make_sfx()
    bgm = music()
    for name, samples in sorted(sfx.items()):
        p, r, loud = levels(samples)
        print(f"{name:16s} {len(samples) / RATE:5.2f} s  peak {p:6.1f}  rms {r:6.1f}  loudest 50 ms {loud:6.1f} dBFS"
              f"  centroid {centroid(samples):5.0f} Hz")
        if not report_only:
            write(os.path.join(OUT, "SFX", name + ".wav"), samples)
    p, r, loud = levels(bgm)
    jump, typical = seam(bgm)
    print(f"{'BGM':16s} {len(bgm) / RATE:5.2f} s  peak {p:6.1f}  rms {r:6.1f}  loudest 50 ms {loud:6.1f} dBFS  "
          f"loop step {jump:.4f} (typical {typical:.4f})")
    if not report_only:
        write(os.path.join(OUT, "BGM", "BGM.wav"), bgm)


if __name__ == "__main__":
    main()
