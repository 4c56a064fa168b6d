#!/usr/bin/env python3
"""The live stream of the real kestrova program: starts the receiver's web interface stand-in and
the stream stand-in (an MPEG-TS with two audio tracks made by ffmpeg, on a free port standing in
for 8001), starts the program (with a user's stream added: tests/stream/stream_e2e_driver.cpp)
under its own Xvfb display with libvlc enabled and a copy of the set opened at start, and lets it
stream the first service into the video panel. Checks that the stream played with its login, the title came from the web
interface, both audio tracks are offered and a JPEG snapshot was written; keeps a screenshot of
the main window with the video playing.

Usage: e2e_stream.py --exe PATH --python PYTHON --fixture DIR --screenshot FILE.png
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import (copy_set, end_peer, program_env, run_program, settings_homes, start_peer,  # noqa: E402
                       start_xvfb, stop_process)



def values(text, key):
    prefix = key + "="
    return [line[len(prefix):] for line in text.splitlines() if line.startswith(prefix)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--python", default=sys.executable)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-stream-")
    xvfb = web = stream = None
    try:
        data_dir = os.path.join(tmp, "data-set")
        copy_set(args.fixture, data_dir)
        web_state = os.path.join(tmp, "web")
        stream_state = os.path.join(tmp, "stream")
        shots = os.path.join(tmp, "shots")
        os.makedirs(web_state)
        os.makedirs(stream_state)
        web, web_port = start_peer(args.python, "web_receiver.py", web_state)
        stream, stream_port = start_peer(args.python, "stream_server.py", stream_state, ("--seconds", "180"))
        with open(os.path.join(web_state, "config.json"), "w") as f:
            f.write('{"title": "Evening &amp; News"}')

        config_home, data_home = settings_homes(
            tmp,
            ("Dreambox%%20IP%%20Address=127.0.0.1\n"
             "Dreambox%%20HTTP%%20Port%%20Number=%s\n"
             "Dreambox%%20Username=root\n"
             "Dreambox%%20Password=dreambox\n"
             "Global%%20Path%%20Data=%s\n"
             "AutoloadAtStart=true\n"
             "LastUsedDirectory=%s\n"
             "EnableVLC=true\n"
             "SnapshotFormat=1\n"
             "Local%%20Path%%20Snapshots=%s\n"
             "ShowResultMessages=0\n")
            % (web_port, data_dir, data_dir, shots))

        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot,
                          {"KESTROVA_E2E_STREAM_PORT": stream_port})
        code, out, ended = run_program(args.exe, env, timeout=240)
        check(ended, "the program did not end")
        check(code == 0, f"exit code {code}")
        check(values(out, "stream.result") == ["playing"], f"stream result {values(out, 'stream.result')}")
        check(values(out, "stream.visible") == ["1"], "the video panel is not visible")
        check(values(out, "stream.service") not in ([], [""]), "no service name under the video")
        check(values(out, "stream.event") == [" - Evening & News"], f"title {values(out, 'stream.event')}")
        check(values(out, "stream.track") == ["English", "German"], f"tracks {values(out, 'stream.track')}")
        snapshot = (values(out, "stream.snapshot") or [""])[0]
        check(snapshot.startswith(shots + os.sep) and snapshot.endswith(".jpg"), f"snapshot {snapshot!r}")
        if snapshot and os.path.exists(snapshot):
            with open(snapshot, "rb") as f:
                check(f.read(3) == b"\xff\xd8\xff", "the snapshot is no JPEG")
        else:
            check(False, "no snapshot file")
        check(not [n for n in (os.listdir(shots) if os.path.isdir(shots) else []) if n.startswith(".")],
              "the player's picture was left behind")
        check(not any(line.startswith("log.Error") or line.startswith("log.Warning") for line in out.splitlines()),
              "warnings or errors were logged")
        check("dreambox" not in "\n".join(line for line in out.splitlines() if line.startswith("log.")),
              "the password reached the log")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")

        requests = []
        record = os.path.join(stream_state, "requests.tsv")
        if os.path.exists(record):
            with open(record, encoding="utf-8", errors="replace") as f:
                requests = [line.rstrip("\n").split("\t") for line in f if "\t" in line]
        check(any(r[1].startswith("/1:0:") and r[2] == "root:dreambox" and r[3] == "200" for r in requests),
              f"the stream was not fetched with its login: {requests}")
        with open(os.path.join(web_state, "requests.tsv"), encoding="utf-8", errors="replace") as f:
            targets = [line.split("\t")[1] for line in f if "\t" in line]
        check(any(t.startswith("/web/epgservicenow?sRef=1:0:") for t in targets), f"no title request: {targets}")
        check(not any(t.startswith("/web/zap") for t in targets), "a zap was sent without being asked for")
    finally:
        end_peer(web)
        end_peer(stream)
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e stream: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
