#!/usr/bin/env python3
"""The main menu's cross-promotion panel shows the promoted app's decoded video in a window.

Usage: check_cpvideo_screenshot.py SLOWFIRE SAMPLE_VIDEO OUTDIR

Serves a cross-promotion list of one app and the sample video from 127.0.0.1 (a port of the
system's choosing), runs the game under xvfb-run pointed at that server, and reads the
screenshot: the panel's picture must hold the sample's seven colour bars in order, and the
server must have been asked for the list with the exact request and for the video.
Exit 0 passed, 1 failed, 77 skipped (no xvfb-run).
"""
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import threading
import zlib

# The sample's bars, left to right (75 % SMPTE colours).
BARS = [(191, 191, 191), (191, 191, 0), (0, 191, 191), (0, 191, 0), (191, 0, 191), (191, 0, 0), (0, 0, 191)]
# The panel's picture on the 1080 x 1920 reference canvas (tools/make_ui_art.py): 560 x 315,
# centred, top edge 1242 above the bottom; the bars fill its upper two thirds.
PICTURE_LEFT, PICTURE_WIDTH, PICTURE_TOP, PICTURE_HEIGHT = 260, 560, 1920 - 1242, 315


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "only 8-bit RGB(A) PNGs"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


def main():
    slowfire, sample, out = sys.argv[1], sys.argv[2], sys.argv[3]
    if not shutil.which("xvfb-run"):
        print("xvfb-run is not installed; skipping")
        return 77
    os.makedirs(out, exist_ok=True)
    video = open(sample, "rb").read()
    targets = []

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            targets.append(self.path)
            path = self.path.split("?")[0]
            if path == "/crosspromotion/serve_ads_video.php":
                body, kind = json.dumps([{"Platform": 1, "Package": "com.ornik.vantor.other", "Title": "Colour Bars",
                                          "Description": "", "URL": "https://store.example/other",
                                          "VideoURL": "http://127.0.0.1:%d/sample.mp4" % port}]).encode(), "application/json"
            elif path == "/sample.mp4":
                body, kind = video, "video/mp4"
            else:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    shot, data = os.path.join(out, "cpvideo.png"), os.path.join(out, "data-cpvideo")
    shutil.rmtree(data, ignore_errors=True)
    if os.path.exists(shot):
        os.remove(shot)
    endpoint = "http://127.0.0.1:%d/crosspromotion/serve_ads_video.php" % port
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    run = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", slowfire, "--seconds", "8",
                          "--data-dir", data, "--set", "SDKController.urlAds=" + endpoint, "--screenshot", shot],
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=150)
    server.shutdown()
    if run.returncode != 0:
        print(run.stdout)
        print("slowfire exited with status %d" % run.returncode)
        return 1
    expected = "/crosspromotion/serve_ads_video.php?pkg=com.ornik.vantor.slowfire&plt=1"
    if expected not in targets or "/sample.mp4" not in targets:
        print("requests seen: %s (expected %s and /sample.mp4)" % (targets, expected))
        return 1
    width, height, pixel = read_png(shot)
    scale = width / 1080.0
    y = int((PICTURE_TOP + PICTURE_HEIGHT / 3) * scale)
    failed = False
    for i, want in enumerate(BARS):
        x = int((PICTURE_LEFT + PICTURE_WIDTH * (i + 0.5) / 7) * scale)
        got = pixel(x, y)
        if any(abs(g - w) > 40 for g, w in zip(got, want)):
            print("bar %d at (%d, %d): got %s, want about %s" % (i, x, y, got, want))
            failed = True
    if failed:
        print("the panel does not show the video's picture; screenshot in " + shot)
        return 1
    print("the panel shows the sample's colour bars (%dx%d screenshot, %s)" % (width, height, shot))
    return 0


if __name__ == "__main__":
    sys.exit(main())
