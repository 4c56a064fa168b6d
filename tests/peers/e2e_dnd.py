#!/usr/bin/env python3
"""End-to-end drag and drop under its own Xvfb display with real pointer input (xdotool): the window
opens a copy of a real file-set at start, a TV bouquet is clicked, a service is dragged and let go
over the services list (refused), then dragged onto a row of the bouquet's contents list, and Save
is clicked. The saved bouquet file must hold the service's line at that place; opened again, the
window must show it there. A screenshot of the reopened window is kept.

Usage: e2e_dnd.py --driver PATH --xdotool PATH --fixture DIR --screenshot FILE.png
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import copy_set, program_env, read_state, settings_homes, start_xvfb, stop_process  # noqa: E402

BOUQUET = 0  # the first TV bouquet
ROW = 2


def service_lines(path):
    """The #SERVICE lines of a bouquet file, lower-cased, in file order."""
    with open(path, "rb") as f:
        return [line.strip().lower() for line in f.read().split(b"\n") if line.startswith(b"#SERVICE")]


def reference(state):
    """The identity part of the dragged service's line: type, SID, TSID, NID, namespace in hex."""
    uniq = int(state["service.uniq"]) & 0xFFFFFFFF
    parts = [int(state["service.type"]), int(state["service.sid"]), int(state["service.tsid"]),
             int(state["service.nid"]), uniq]
    return ("1:0:" + ":".join("%x" % p for p in parts) + ":").encode()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--xdotool", required=True)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-dnd-")
    xvfb = None
    try:
        set_dir = copy_set(args.fixture, os.path.join(tmp, "set"))
        config_home, data_home = settings_homes(
            tmp, "LastUsedDirectory=%s\nAutoloadAtStart=1\n"
                 "FormMain.Left=0\nFormMain.Top=0\nFormMain.Width=1260\nFormMain.Height=760\n"
                 "ztPanelL.Width=600\nztPanelRRR.Width=270\n" % set_dir)

        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot)

        def run(extra):
            command = [args.driver, "--xdotool", args.xdotool, "--bouquet", str(BOUQUET), "--row", str(ROW)] + extra
            r = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=150)
            out = r.stdout.decode("utf-8", "replace")
            sys.stdout.write(out)
            sys.stderr.write(r.stderr.decode("utf-8", "replace"))
            check(r.returncode == 0, f"driver {extra[1]} exit code {r.returncode}")
            return read_state(out)

        state = run(["--mode", "drag"])
        check(state.get("loaded") == "1", "set not loaded")
        rows = int(state.get("det.rows", "0"))
        check(rows > ROW, f"bouquet rows {rows}")
        # Let go over the services list: refused, nothing changed.
        check(state.get("refused.ran") == "1", "the first pointer run failed")
        check(state.get("refused.dragtype") == "Serv", f"no drag started: {state.get('refused.dragtype')!r}")
        check(state.get("refused.rows") == str(rows), f"rows after a refused drop {state.get('refused.rows')!r}")
        check(state.get("refused.changed") == "0", "a refused drop marked the set changed")
        # Dropped onto the row.
        check(state.get("drag.ran") == "1", "the second pointer run failed")
        check(state.get("after.rows") == str(rows + 1), f"rows after the drop {state.get('after.rows')!r}")
        check(state.get("after.items") == str(rows + 1), f"items counter {state.get('after.items')!r}")
        check(state.get("after.row.sid") == state.get("service.sid"),
              f"row {ROW} holds SID {state.get('after.row.sid')!r}, dragged {state.get('service.sid')!r}")
        check(state.get("after.changed") == "1", "the drop did not mark the set changed")
        check(state.get("saved.changed") == "0", "the save left the set changed")
        check(not any(k.startswith("log.Error") or k.startswith("log.Warning") for k in state),
              "warnings or errors were logged")

        # The saved file holds the service's line at the dropped row.
        bouquet_file = state.get("det.file", "")
        before = service_lines(os.path.join(args.fixture, bouquet_file))
        after = service_lines(os.path.join(set_dir, bouquet_file))
        check(len(after) == len(before) + 1, f"{bouquet_file}: {len(before)} -> {len(after)} lines")
        if "service.sid" in state and len(after) > ROW:
            ref = reference(state)
            check(ref in after[ROW], f"line {ROW} of {bouquet_file} is {after[ROW]!r}, wanted {ref!r}")
            # The other entries stay as they were (markers are numbered anew by the writer).
            def services(lines):
                return [line.split(b":")[:7] for line in lines if len(line.split(b":")) > 7 and line.split(b":")[1] == b"0"]
            rest = after[:ROW] + after[ROW + 1:]
            check(services(rest) == services(before), "the other entries changed")

        # Opened again, the service is there.
        check_state = run(["--mode", "check", "--service-sid", state.get("service.sid", "-1"),
                           "--screenshot", os.path.abspath(args.screenshot)])
        check(check_state.get("det.rows") == str(rows + 1), f"rows after reopening {check_state.get('det.rows')!r}")
        check(check_state.get("check.row") == str(ROW), f"the service is at row {check_state.get('check.row')!r}")
        check(check_state.get("check.changed") == "0", "the reopened set is marked changed")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")
    finally:
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e drag and drop: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
