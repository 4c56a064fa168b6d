#!/usr/bin/env python3
"""Restores a bouquet file from its backup through the File Info dialog of the real kestrova
program (tests/receiver/periphery_e2e_driver.cpp) under its own Xvfb display: a copy of a real
file-set is opened at start, its first user bouquet given a "_bak" with other bytes, the dialog's
"to last backup" run on it. The backup's bytes must be the bouquet file afterwards, the "_bak" gone,
and the set open again. Keeps screenshots of the window, the dialog and a hint.

Usage: e2e_periphery.py --exe PATH --fixture DIR --screenshot FILE.png
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import copy_set, program_env, read_state, run_program, settings_homes, start_xvfb, stop_process  # noqa: E402,E501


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

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-periphery-")
    xvfb = None
    try:
        set_dir = copy_set(args.fixture, os.path.join(tmp, "set"))
        bouquets = sorted(n for n in os.listdir(set_dir) if n.startswith("userbouquet.") and n.endswith(".tv"))
        check(bouquets, "no TV user bouquet in the set")
        name = bouquets[0]
        with open(os.path.join(set_dir, name), "rb") as f:
            current = f.read()
        # The backup: the bouquet without its last service line, so it differs from the current file.
        lines = current.split(b"\n")
        last = max(i for i, line in enumerate(lines) if line.startswith(b"#SERVICE"))
        backup = b"\n".join(lines[:last] + lines[last + 1:])
        with open(os.path.join(set_dir, name + "_bak"), "wb") as f:
            f.write(backup)

        config_home, data_home = settings_homes(
            tmp, "LastUsedDirectory=%s\nAutoloadAtStart=1\nShowResultMessages=0\n"
                 "FormMain.Left=0\nFormMain.Top=0\nFormMain.Width=1260\nFormMain.Height=760\n" % set_dir)
        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot,
                          {"KESTROVA_RESTORE_FILE": name})
        code, out, ended = run_program(args.exe, env, timeout=90)
        check(ended, "the program did not end")
        check(code == 0, f"exit code {code}")
        state = read_state(out)

        with open(os.path.join(set_dir, name), "rb") as f:
            check(f.read() == backup, f"{name} does not hold the backup's bytes")
        check(not os.path.exists(os.path.join(set_dir, name + "_bak")), "the restored _bak is still there")
        check(state.get("loaded") == "1", "set not open after the restore")
        check(state.get("menu") == "loaded", f"menu state {state.get('menu')!r}")
        base = args.screenshot[:-4] if args.screenshot.endswith(".png") else args.screenshot
        for shot in (args.screenshot, base + "-files.png", base + "-hint.png"):
            check(os.path.exists(shot) and os.path.getsize(shot) > 500, f"no screenshot {shot}")
    finally:
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e periphery restore: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
