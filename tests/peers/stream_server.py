#!/usr/bin/env python3
"""A stand-in for the receiver's stream server, for tests, on loopback only.

Makes a short MPEG-TS with ffmpeg at start (one video track and two audio tracks, English and
German) unless --ts names one, and serves it over plain HTTP with basic authentication at any
path, on one free port for 127.0.0.1 and ::1 (standing in for port 8001). A wrong or missing
login gets 401. The file is sent at about its own bit rate after a first burst, so a player sees
a live stream that lasts as long as the file.

Each request is appended to STATE/requests.tsv as tab-separated fields: method, path,
credentials as decoded ("-" without), status, "v4" or "v6".
Prints "PORT n" once listening; ends when stdin closes.

Usage: stream_server.py --state DIR [--user root] [--password dreambox] [--seconds 60] [--ts FILE]
"""
import argparse
import base64
import os
import shutil
import socket
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote


def make_ts(path, seconds):
    ffmpeg = shutil.which("ffmpeg")
    if not ffmpeg:
        raise SystemExit("ffmpeg is missing")
    command = [ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
               "-f", "lavfi", "-i", "testsrc=size=320x180:rate=25",
               "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
               "-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000",
               "-t", str(seconds), "-map", "0:v", "-map", "1:a", "-map", "2:a",
               "-c:v", "mpeg2video", "-b:v", "300k", "-g", "12",
               "-c:a", "mp2", "-b:a", "64k",
               "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=deu",
               "-f", "mpegts", path]
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL, timeout=300)


class Stream:
    def __init__(self, state_dir, ts, seconds, user, password):
        self.dir = state_dir
        self.ts = ts
        self.seconds = max(1, seconds)
        self.user = user
        self.password = password
        self.lock = threading.Lock()

    def record(self, fields):
        clean = [str(x).replace("\t", " ").replace("\n", " ") for x in fields]
        with self.lock, open(os.path.join(self.dir, "requests.tsv"), "a", encoding="utf-8") as f:
            f.write("\t".join(clean) + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "StreamServer/1.0"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.serve(False)

    def do_GET(self):
        self.serve(True)

    def serve(self, body):
        st = self.server.stream
        auth = self.headers.get("Authorization")
        credentials = None
        if auth and auth.startswith("Basic "):
            try:
                credentials = base64.b64decode(auth[6:]).decode("utf-8")
            except Exception:
                credentials = "?"
        family = "v6" if self.server.address_family == socket.AF_INET6 else "v4"
        if credentials != st.user + ":" + st.password:
            st.record([self.command, unquote(self.path), credentials or "-", 401, family])
            data = b"authorization required\n"
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="stream"')
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if body:
                self.wfile.write(data)
            return
        st.record([self.command, unquote(self.path), credentials, 200, family])
        size = os.path.getsize(st.ts)
        self.send_response(200)
        self.send_header("Content-Type", "video/mp2t")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        if not body:
            return
        # A first burst fills the player's cache; the rest goes at about the file's own rate.
        rate = size / st.seconds
        burst = int(rate * 8)
        started = time.monotonic()
        sent = 0
        try:
            with open(st.ts, "rb") as f:
                while True:
                    chunk = f.read(16 * 1024)
                    if not chunk:
                        break
                    self.wfile.write(chunk)
                    sent += len(chunk)
                    due = started + max(0, sent - burst) / rate
                    wait = due - time.monotonic()
                    if wait > 0:
                        time.sleep(wait)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server4(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    address_family = socket.AF_INET

    def handle_error(self, request, client_address):
        pass  # players drop connections when they stop


class Server6(Server4):
    address_family = socket.AF_INET6


def make_servers(stream):
    for _ in range(50):
        s4 = Server4(("127.0.0.1", 0), Handler)
        port = s4.server_address[1]
        try:
            s6 = Server6(("::1", port), Handler)
        except OSError:
            s4.server_close()
            continue
        for s in (s4, s6):
            s.stream = stream
        return port, [s4, s6]
    raise SystemExit("no free port for both families")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--state", required=True)
    ap.add_argument("--user", default="root")
    ap.add_argument("--password", default="dreambox")
    ap.add_argument("--seconds", type=int, default=60)
    ap.add_argument("--ts")
    a = ap.parse_args()
    ts = a.ts
    if not ts:
        ts = os.path.join(a.state, "stream.ts")
        make_ts(ts, a.seconds)
    stream = Stream(a.state, ts, a.seconds, a.user, a.password)
    port, servers = make_servers(stream)
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    print("PORT %d" % port, flush=True)
    try:
        sys.stdin.read()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
