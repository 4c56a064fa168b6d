#!/usr/bin/env python3
"""End-to-end run of the lists under their own Xvfb display: the window opens a copy of a real
file-set at start, a name filter is typed, a TV bouquet is clicked, one of its entries is deleted
with the Delete key and the real question boxes, and Save is clicked. The saved bouquet file is
compared with the original, then the window opens the set again and the entry must be gone. A
screenshot of the reopened window is kept.

Usage: e2e_lists.py --driver PATH --fixture DIR --screenshot FILE.png
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import copy_set, program_env, read_state, settings_homes, start_xvfb  # noqa: E402

FILTER = "%sport%"
BOUQUET = 0  # the first TV bouquet
ENTRY = 3


def service_lines(path):
    """The service entries of a bouquet file (markers left out: the writer numbers and names them
    itself), compared without case and line ends."""
    out = []
    with open(path, "rb") as f:
        for line in f.read().split(b"\n"):
            fields = line.strip().lower().split(b":")
            if line.startswith(b"#SERVICE") and len(fields) > 2 and fields[1] == b"0":
                out.append(line.strip().lower())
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

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-lists-")
    xvfb = None
    try:
        set_dir = copy_set(args.fixture, os.path.join(tmp, "set"))
        # A window large enough for the picture to show the three panes whole.
        config_home, data_home = settings_homes(
            tmp, "LastUsedDirectory=%s\nAutoloadAtStart=1\n"
                 "FormMain.Left=0\nFormMain.Top=0\nFormMain.Width=1260\nFormMain.Height=760\n"
                 "ztPanelL.Width=600\nztPanelRRR.Width=270\n" % set_dir)

        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot)

        def run(extra):
            command = [args.driver, "--filter", FILTER, "--bouquet", str(BOUQUET)] + extra
            r = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
            out = r.stdout.decode("utf-8", "replace")
            sys.stdout.write(out)
            sys.stderr.write(r.stderr.decode("utf-8", "replace"))
            check(r.returncode == 0, f"driver {extra[1]} exit code {r.returncode}")
            return read_state(out), out

        # Edit: filter, bouquet, delete, save.
        state, out = run(["--mode", "edit", "--entry", str(ENTRY)])
        check(state.get("loaded") == "1", "set not loaded")
        total = int(state.get("services.total", "0"))
        shown = int(state.get("services.displayed", "-1"))
        check(0 < shown < total, f"the filter shows {shown} of {total} services")
        rows = int(state.get("det.rows", "0"))
        check(rows > ENTRY, f"bouquet rows {rows}")
        check(state.get("after.rows") == str(rows - 1), f"rows after the delete {state.get('after.rows')!r}")
        check(state.get("after.items") == str(rows - 1), f"items counter {state.get('after.items')!r}")
        check(state.get("after.changed") == "1", "the delete did not mark the set changed")
        check(state.get("saved.changed") == "0", "the save left the set changed")
        boxes = [line[4:] for line in out.splitlines() if line.startswith("box=")]
        name = state.get("deleted.name", "")
        check(boxes == ["Are you sure you want to delete 1 services from this bouquet?", f"Entry {name} deleted"],
              f"boxes {boxes!r}")
        check(not any(k.startswith("log.Error") or k.startswith("log.Warning") for k in state),
              "warnings or errors were logged")

        # The saved bouquet file lost exactly the deleted entry.
        bouquet_file = state.get("det.file", "")
        before = service_lines(os.path.join(args.fixture, bouquet_file))
        after = service_lines(os.path.join(set_dir, bouquet_file))
        removed = list(before)
        for line in after:
            if line in removed:
                removed.remove(line)
        added = [line for line in after if line not in before]
        check(len(after) == len(before) - 1 and len(removed) == 1 and not added,
              f"{bouquet_file}: {len(before)} -> {len(after)} lines, removed {removed!r}, added {added!r}")
        sid = int(state.get("deleted.sid", "-1"))
        if len(removed) == 1:
            check(int(removed[0].split(b":")[3], 16) == sid, f"removed line {removed[0]!r} is not SID {sid}")
        check(os.path.exists(os.path.join(set_dir, "lamedb")), "lamedb missing after the save")

        # Check: opened again, the entry is gone.
        check_state, _ = run(["--mode", "check", "--deleted-name", name, "--deleted-sid", str(sid),
                              "--screenshot", os.path.abspath(args.screenshot)])
        check(check_state.get("det.name") == state.get("det.name"), "another bouquet shown after reopening")
        check(check_state.get("det.rows") == str(rows - 1), f"rows after reopening {check_state.get('det.rows')!r}")
        check(check_state.get("check.found") == "0", "the deleted entry is back")
        check(check_state.get("check.changed") == "0", "the reopened set is marked changed")
        check(check_state.get("services.displayed") == str(shown), "the filter shows another count after reopening")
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
    print("e2e lists: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
