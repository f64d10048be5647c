#!/usr/bin/env python3
"""Analytics survive a collector that is down for a whole run of the game, and arrive once.

Usage: check_analytics_collector.py SLOWFIRE OUTDIR

Run 1: the bot plays two stages headless with the collector's port closed; every event stays
in the outbox. Runs 2 and 3 start the game with a collector on 127.0.0.1 that answers 200 and
records each event id it is sent: everything of run 1 arrives in run 2, and after run 3 every
event ever logged has arrived exactly once and the outbox is empty.
Exit 0 passed, 1 failed.
"""
import collections
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import threading
import urllib.parse


def lines(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [json.loads(l) for l in f if l.strip()]


def run(slowfire, data, collector, *args):
    cmd = [slowfire, "--headless", "--data-dir", data, "--set", "SDKController.collectorUrl=" + collector,
           "--set", "SDKController.urlAds=http://127.0.0.1:9/crosspromotion/serve_ads_video.php"] + list(args)
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
    if done.returncode != 0:
        print(done.stdout)
        raise SystemExit("slowfire %s exited with status %d" % (" ".join(args), done.returncode))
    return done.stdout


def main():
    slowfire, out = sys.argv[1], sys.argv[2]
    data = os.path.join(out, "data-analytics")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(out, exist_ok=True)
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    collector = "http://127.0.0.1:%d/collect" % port
    log, outbox = os.path.join(data, "analytics.jsonl"), os.path.join(data, "analytics-outbox.jsonl")

    printed = run(slowfire, data, collector, "--autoplay", "--stages", "1-2", "--seconds", "900")
    first = [e["id"] for e in lines(log)]
    waiting = [e["id"] for e in lines(outbox)]
    if not first or waiting != first:
        print("run 1 logged %d events, %d wait in the outbox" % (len(first), len(waiting)))
        return 1
    if "kept on disk" not in printed:
        print("run 1 did not say the events were kept:\n" + printed)
        return 1

    received = collections.Counter()

    class Collector(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
            for batch in query.get("batch", []):
                for event in json.loads(batch):
                    received[event["id"]] += 1
            self.send_response(200)
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"ok")

        def log_message(self, *args):
            pass

    http.server.ThreadingHTTPServer.allow_reuse_address = True
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Collector)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        run(slowfire, data, collector, "--frames", "3000")
        missing = [i for i in first if received[i] != 1]
        if missing:
            print("after run 2, %d of run 1's %d events did not arrive exactly once" % (len(missing), len(first)))
            return 1
        run(slowfire, data, collector, "--frames", "3000")
    finally:
        server.shutdown()
    logged = [e["id"] for e in lines(log)]
    wrong = {i: received[i] for i in logged if received[i] != 1}
    extra = set(received) - set(logged)
    if wrong or extra or lines(outbox):
        print("arrivals not exactly once: %s; unknown ids: %s; left in the outbox: %d"
              % (dict(list(wrong.items())[:5]), list(extra)[:5], len(lines(outbox))))
        return 1
    print("%d events over three runs, %d of them logged while the collector was down, each arrived once"
          % (len(logged), len(first)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
