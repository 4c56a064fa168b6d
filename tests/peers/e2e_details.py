#!/usr/bin/env python3
"""End-to-end run of the details dialog under its own Xvfb display: the window opens a copy of a
real file-set at start, a service is clicked in the services list and its details opened from the
list's popup entry, the name and the video PID are typed and saved, and the set is saved. The
written services file must hold both. A screenshot of the dialog is kept.

Usage: e2e_details.py --driver PATH --fixture DIR --screenshot FILE.png
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import copy_set, program_env, read_state, require_set, settings_homes, start_xvfb  # noqa: E402

NAME = "Renamed by hand"
PID = 4660  # 1234 in hexadecimal


def service_block(lamedb, ref):
    """The name and data lines following the identity line that starts with ref."""
    with open(lamedb, "rb") as f:
        lines = f.read().decode("utf-8", "replace").split("\n")
    for i, line in enumerate(lines):
        if line.lower().startswith(ref + ":") and i + 2 < len(lines):
            return lines[i + 1], lines[i + 2]
    return None, None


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

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-details-")
    xvfb = None
    try:
        set_dir = copy_set(args.fixture, os.path.join(tmp, "set"))
        config_home, data_home = settings_homes(
            tmp, "LastUsedDirectory=%s\nAutoloadAtStart=1\n"
                 "FormMain.Left=0\nFormMain.Top=0\nFormMain.Width=1260\nFormMain.Height=760\n" % set_dir)
        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot)
        command = [args.driver, "--new-name", NAME, "--pid", str(PID), "--screenshot", os.path.abspath(args.screenshot)]
        r = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=int(os.environ.get("KESTROVA_E2E_TIMEOUT", "120")))
        out = r.stdout.decode("utf-8", "replace")
        sys.stdout.write(out)
        sys.stderr.write(r.stderr.decode("utf-8", "replace"))
        check(r.returncode == 0, f"driver exit code {r.returncode}")
        state = read_state(out)
        check(state.get("loaded") == "1", "set not loaded")
        check(state.get("dialog.name") == state.get("service.name"), "the dialog shows another service")
        check(state.get("entry.enabled") == "1", "the popup entry is disabled for one selected service")
        check(state.get("details.saved") == "1", "the details were not saved")
        check(state.get("list.name") == NAME, f"the services list shows {state.get('list.name')!r}")
        check(state.get("details.changed") == "1", "the save did not mark the set changed")
        check(state.get("saved.changed") == "0", "the set save left the set changed")
        check("box" not in state, f"a box was shown: {state.get('box')!r}")

        name, data = service_block(os.path.join(set_dir, "lamedb"), state.get("service.ref", "?"))
        check(name == NAME, f"written name {name!r}")
        check(data is not None and ",c:00%04x" % PID in data, f"written data line {data!r}")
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
    print("e2e details: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
