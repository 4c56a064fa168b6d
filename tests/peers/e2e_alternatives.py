#!/usr/bin/env python3
"""End-to-end alternatives group under its own Xvfb display with real pointer input (xdotool): the
window opens a copy of a real file-set at start, a TV bouquet is clicked, an entry of it gets a
group from its popup, a second service is dragged into the alternatives list, and Save is clicked.
The written set must hold the group's file with both members and the bouquet's line naming it.
A screenshot of the window with the group shown is kept.

Usage: e2e_alternatives.py --driver PATH --xdotool PATH --fixture DIR --screenshot FILE.png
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


def service_lines(path):
    with open(path, "rb") as f:
        return [line.strip() for line in f.read().split(b"\n") if line.startswith(b"#SERVICE")]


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

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-alt-")
    xvfb = None
    try:
        set_dir = copy_set(args.fixture, os.path.join(tmp, "set"))
        config_home, data_home = settings_homes(
            tmp, "LastUsedDirectory=%s\nAutoloadAtStart=1\n"
                 "FormMain.Left=0\nFormMain.Top=0\nFormMain.Width=1260\nFormMain.Height=760\n"
                 "ztPanelL.Width=600\nztPanelRRR.Width=270\n" % set_dir)
        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot)
        command = [args.driver, "--xdotool", args.xdotool, "--bouquet", str(BOUQUET),
                   "--screenshot", os.path.abspath(args.screenshot)]
        r = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=150)
        out = r.stdout.decode("utf-8", "replace")
        sys.stdout.write(out)
        sys.stderr.write(r.stderr.decode("utf-8", "replace"))
        check(r.returncode == 0, f"driver exit code {r.returncode}")
        state = read_state(out)

        check(state.get("loaded") == "1", "set not loaded")
        check(state.get("version") == "4", f"settings version {state.get('version')!r}")
        check(state.get("popup.visible") == "1", "the contents popup did not come up")
        check(state.get("add.enabled") == "1", "\"Add alternatives to service\" was not enabled")
        check(state.get("group.rows") == "1", f"group rows after the popup {state.get('group.rows')!r}")
        check(state.get("panel.visible") == "1", "the alternatives panel is hidden")
        check(state.get("drag.ran") == "1", "the pointer run failed")
        check(state.get("after.rows") == "2", f"group rows after the drop {state.get('after.rows')!r}")
        check(state.get("after.count") == " 2", f"count label {state.get('after.count')!r}")
        check(state.get("after.changed") == "1", "the set was not marked changed")
        check(state.get("saved.changed") == "0", "the save left the set changed")

        group = state.get("group.file", "")
        check(group.startswith("alternatives.") and group.endswith(".tv"), f"group file name {group!r}")
        path = os.path.join(set_dir, group)
        check(bool(group) and os.path.isfile(path), f"{group} was not written")
        if group and os.path.isfile(path):
            members = service_lines(path)
            check(len(members) == 2, f"{group} holds {len(members)} members")
            sids = [int(line.split(b":")[3], 16) for line in members if len(line.split(b":")) > 3]
            check(sids == [int(state.get("entry.sid", "-1")), int(state.get("member.sid", "-1"))],
                  f"members {sids}, wanted entry then member")
        bouquet = state.get("det.file", "")
        lines = service_lines(os.path.join(set_dir, bouquet)) if bouquet else []
        wanted = ('FROM BOUQUET "%s" ORDER BY bouquet' % group).encode()
        check(any(wanted in line for line in lines), f"{bouquet} has no line naming {group}")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")
    finally:
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e alternatives: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
