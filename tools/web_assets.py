#!/usr/bin/env python3
"""Writes the assets as the browser build ships them: a copy of the asset tree in which long
sounds (the music) are Ogg Vorbis instead of WAV, since the page downloads every byte.

Usage: web_assets.py ASSETS OUT

The game looks a clip up as .wav, then .ogg, so the converted file needs no other change.
Ogg is made with FFmpeg's libvorbis encoder from the synthesised WAV; a folder already up to
date is left alone (each Ogg is rebuilt only when its WAV is newer).
"""
import os
import shutil
import subprocess
import sys

# WAVs larger than this become Ogg; the short effects stay WAV (decoded at once, no delay).
OGG_ABOVE_BYTES = 512 * 1024
OGG_QUALITY = "3"  # libvorbis quality scale, about 110 kbit/s for stereo music


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src, out = argv[1], argv[2]
    if not os.path.isdir(src):
        print(f"web_assets: {src} is not a folder", file=sys.stderr)
        return 2
    wanted = set()
    for folder, _, files in os.walk(src):
        rel = os.path.relpath(folder, src)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for name in files:
            if name.endswith(".md"):
                continue
            source = os.path.join(folder, name)
            target = os.path.join(out, rel, name)
            if name.endswith(".wav") and os.path.getsize(source) > OGG_ABOVE_BYTES:
                target = target[: -len(".wav")] + ".ogg"
                wanted.add(os.path.normpath(target))
                if not up_to_date(source, target):
                    encode(source, target)
                continue
            wanted.add(os.path.normpath(target))
            if not up_to_date(source, target):
                shutil.copy2(source, target)
    # Files whose source went away (or became Ogg) leave the copy too.
    for folder, _, files in os.walk(out):
        for name in files:
            path = os.path.normpath(os.path.join(folder, name))
            if path not in wanted:
                os.remove(path)
    return 0


def up_to_date(source, target):
    return os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source)


def encode(source, target):
    tmp = target + ".tmp.ogg"
    cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", source, "-map_metadata", "-1",
           "-c:a", "libvorbis", "-q:a", OGG_QUALITY, "-fflags", "+bitexact", "-flags:a", "+bitexact", tmp]
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        if os.path.exists(tmp):
            os.remove(tmp)
        sys.exit(f"web_assets: cannot encode {source}: {result.stdout.strip()}")
    os.replace(tmp, target)
    print(f"web_assets: {os.path.relpath(target)} {os.path.getsize(source)} -> {os.path.getsize(target)} bytes")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
