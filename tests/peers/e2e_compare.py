#!/usr/bin/env python3
"""End-to-end run of the set comparison under its own Xvfb display: the window opens a copy of a
real file-set at start; a second copy, holding one service more, is compared with it from the
Tools menu; only that added service is merged and the set is saved. The written services file
must hold it. A screenshot of the dialog is kept.

Usage: e2e_compare.py --driver PATH --fixture DIR --screenshot FILE.png
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import copy_set, program_env, read_state, require_set, settings_homes, start_xvfb  # noqa: E402

NAME = "Added by compare"
SID = 0x7E57


def add_service(lamedb):
    """Adds a TV service with SID on the first transponder; returns its identity line."""
    with open(lamedb, "rb") as f:
        text = f.read().decode("latin-1")
    m = re.search(r"\ntransponders\n([0-9a-f]{8}):([0-9a-f]{4}):([0-9a-f]{4})\n", text)
    ident = "%04x:%s:%s:%s:1:0" % (SID, m.group(1), m.group(2), m.group(3))
    services = text.index("\nservices\n") + len("\nservices\n")
    text = text[:services] + ident + "\n" + NAME + "\np:E2E\n" + text[services:]
    with open(lamedb, "wb") as f:
        f.write(text.encode("latin-1"))
    return ident


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()
    require_set(args.fixture)

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-compare-")
    xvfb = None
    try:
        set_dir = copy_set(args.fixture, os.path.join(tmp, "set"))
        other_dir = copy_set(args.fixture, os.path.join(tmp, "other"))
        ident = add_service(os.path.join(other_dir, "lamedb"))
        config_home, data_home = settings_homes(
            tmp, "LastUsedDirectory=%s\nAutoloadAtStart=1\n"
                 "FormMain.Left=0\nFormMain.Top=0\nFormMain.Width=1260\nFormMain.Height=760\n" % set_dir)
        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot)
        command = [args.driver, "--other", os.path.join(other_dir, "lamedb"), "--name", NAME,
                   "--screenshot", os.path.abspath(args.screenshot)]
        try:
            r = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=int(os.environ.get("KESTROVA_E2E_TIMEOUT", "120")))
        except subprocess.TimeoutExpired as e:
            sys.stdout.write((e.stdout or b"").decode("utf-8", "replace"))
            sys.stderr.write((e.stderr or b"").decode("utf-8", "replace"))
            raise
        out = r.stdout.decode("utf-8", "replace")
        sys.stdout.write(out)
        sys.stderr.write(r.stderr.decode("utf-8", "replace"))
        check(r.returncode == 0, f"driver exit code {r.returncode}")
        state = read_state(out)
        check(state.get("loaded") == "1", "set not loaded")
        check(state.get("entry.enabled") == "1", "the Tools menu entry is disabled with a set loaded")
        check(state.get("picked") == "1", "no file dialog asked for the other services file")
        check(state.get("row.found") == "1", "the added service is not among the differences")
        check(state.get("merged.services") == "1", f"merged {state.get('merged.services')!r} services")
        check(state.get("merged.changed") == "1", "the merge did not mark the set changed")
        check(state.get("saved.changed") == "0", "the set save left the set changed")

        with open(os.path.join(set_dir, "lamedb"), "rb") as f:
            lines = f.read().decode("utf-8", "replace").split("\n")
        found = [i for i, line in enumerate(lines) if line.lower().startswith(ident.lower()[:4 + 1 + 8 + 1 + 4 + 1 + 4])]
        check(len(found) == 1, f"written identity lines {len(found)}")
        check(bool(found) and found[0] + 1 < len(lines) and lines[found[0] + 1] == NAME,
              "written name %r" % (lines[found[0] + 1] if found else None))
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")
    finally:
        if xvfb:
            xvfb.send_signal(signal.SIGTERM)
            try:
                xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                xvfb.kill()
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e compare: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
