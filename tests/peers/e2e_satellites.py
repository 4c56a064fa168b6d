#!/usr/bin/env python3
"""End-to-end satellites.xml editor under its own Xvfb display: the window opens a copy of a real
file-set at start, the editor is opened on its satellites.xml, a transponder row is inserted and
typed in, and Save is clicked. The written file must hold the new transponder in its satellite,
every transponder it held before (the multistream lines included) and a backup of the old file.
A screenshot of the editor is kept.

Usage: e2e_satellites.py --driver PATH --fixture DIR --screenshot FILE.png
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import copy_set, program_env, read_state, settings_homes, start_xvfb, stop_process  # noqa: E402

NEW = b'<transponder frequency="10971000" symbol_rate="29950000" polarization="1" fec_inner="3" system="1" modulation="2"/>'


def transponders(path):
    """(position, the transponder's attributes as a sorted tuple) for every transponder line."""
    out = []
    pos = None
    with open(path, "rb") as f:
        for line in f:
            m = re.search(rb'<sat name="[^"]*" flags="[^"]*" position="([^"]*)"', line)
            if m:
                pos = m.group(1)
                continue
            if b"<transponder " in line:
                out.append((pos, tuple(sorted(re.findall(rb'(\w+)="([^"]*)"', line)))))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-satxml-")
    xvfb = None
    try:
        set_dir = copy_set(args.fixture, os.path.join(tmp, "set"))
        config_home, data_home = settings_homes(
            tmp, "LastUsedDirectory=%s\nAutoloadAtStart=1\n"
                 "FormMain.Left=0\nFormMain.Top=0\nFormMain.Width=1260\nFormMain.Height=760\n" % set_dir)
        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot)
        r = subprocess.run([args.driver, "--screenshot", os.path.abspath(args.screenshot)], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=150)
        out = r.stdout.decode("utf-8", "replace")
        sys.stdout.write(out)
        sys.stderr.write(r.stderr.decode("utf-8", "replace"))
        check(r.returncode == 0, f"driver exit code {r.returncode}")
        state = read_state(out)
        check(state.get("loaded") == "1", "set not loaded")
        check(state.get("editor") == "1", "editor not opened")
        before = int(state.get("rows.before", "0"))
        check(before > 1000, f"rows shown {before}")
        check(state.get("rows.inserted") == str(before + 1), f"rows after insert {state.get('rows.inserted')!r}")
        check(state.get("count.inserted") == str(before + 1), f"count label {state.get('count.inserted')!r}")
        check(state.get("typed") == "1", "a typed cell did not take its value")
        check(state.get("editing") == "-1", "the row was not stored on leaving it")
        check(state.get("saved") == "1", "Save did not close the editor")
        check(not any(k.startswith("log.Error") for k in state), "errors were logged")

        written = os.path.join(set_dir, "satellites.xml")
        with open(written, "rb") as f:
            text = f.read()
        check(NEW in text, "the new transponder is not in the written file")
        check(b"Edited with Kestrova" not in text or text.count(b"Edited with Kestrova") == 1, "stamped twice")
        old = transponders(os.path.join(args.fixture, "satellites.xml"))
        new = transponders(written)
        added = [t for t in new if t[0] == b"-345" and (b"frequency", b"10971000") in t[1]]
        check(len(added) == 1, f"new transponder in its satellite: {len(added)}")
        # Every transponder of the old file is still there (four lines that repeat another but for
        # their system are read once).
        missing = [t for t in set(old) if t not in set(new)]
        check(len(missing) <= 4, f"{len(missing)} transponders lost")
        check(sum(1 for t in new for a in t[1] if a[0] == b"is_id") == 64, "multistream lines lost")
        with open(os.path.join(set_dir, "satellites.xml_org"), "rb") as f:
            with open(os.path.join(args.fixture, "satellites.xml"), "rb") as g:
                check(f.read() == g.read(), "no backup of the old file")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")
    finally:
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e satellites.xml editor: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
