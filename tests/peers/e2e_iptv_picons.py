#!/usr/bin/env python3
"""Adds a stream entry and assigns a picon through the real kestrova program
(tests/receiver/iptv_picons_e2e_driver.cpp) under its own Xvfb display: a copy of a real file-set
is opened at start with picons shown in the bouquet contents list, a stream entry is added through
the stream entry dialog, a PNG file assigned to a service through the file dialog, and the set
saved. The written bouquet file must hold the stream line, and the picon folder the chosen PNG,
byte for byte. Keeps a screenshot showing the picon in the list.

Usage: e2e_iptv_picons.py --exe PATH --fixture DIR --screenshot FILE.png
"""
import argparse
import os
import shutil
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import copy_set, program_env, read_state, run_program, settings_homes, start_xvfb, stop_process  # noqa: E402,E501


def png(width, height, rgb):
    """A small PNG file of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-iptv-")
    xvfb = None
    try:
        set_dir = copy_set(args.fixture, os.path.join(tmp, "set"))
        picons = os.path.join(tmp, "picons")
        chosen = os.path.join(tmp, "chosen.png")
        picture = png(100, 60, (200, 20, 20))
        with open(chosen, "wb") as f:
            f.write(picture)
        config_home, data_home = settings_homes(
            tmp, "LastUsedDirectory=%s\nAutoloadAtStart=1\nShowResultMessages=0\nPiconActivate=1\n"
                 "Local%%20Path%%20Picons=%s/\nOldStyleSelDir=1\n"
                 "FormMain.Left=0\nFormMain.Top=0\nFormMain.Width=1260\nFormMain.Height=760\n"
                 % (set_dir, picons))
        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot,
                          {"KESTROVA_PICON_FILE": chosen})
        code, out, ended = run_program(args.exe, env, timeout=90)
        check(ended, "the program did not end")
        check(code == 0, f"exit code {code}")
        state = read_state(out)
        check(state.get("loaded") == "1", "set not loaded")
        check(state.get("menu") == "loaded", f"the save left menu state {state.get('menu')!r}")

        stream_lines = []
        for name in sorted(os.listdir(set_dir)):
            if name.startswith("userbouquet.") and name.endswith(".tv"):
                with open(os.path.join(set_dir, name), "rb") as f:
                    stream_lines += [line for line in f.read().split(b"\n")
                                     if line.startswith(b"#SERVICE") and b"e2e.ts" in line]
        check(len(stream_lines) == 1, f"stream lines {stream_lines!r}")
        if stream_lines:
            line = stream_lines[0].rstrip(b"\r")
            check(line.endswith(b":http%3a//127.0.0.1%3a8001/e2e.ts:E2E Stream"), f"stream line {line!r}")

        files = sorted(n for n in os.listdir(picons) if n.endswith(".png")) if os.path.isdir(picons) else []
        check(len(files) == 1 and files[0].startswith("1_0_"), f"picon folder holds {files}")
        for name in files:
            with open(os.path.join(picons, name), "rb") as f:
                check(f.read() == picture, f"{name} is not the chosen file's bytes")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")
    finally:
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e IPTV and picons: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
