#!/usr/bin/env python3
"""End-to-end user bouquet import under its own Xvfb display: the window opens a copy of a real
file-set at start, a user bouquet file from another folder is imported through Tools > Import,
the set is saved, and the new bouquet is looked for in the written index and bouquet files.
A screenshot of the import dialog is kept.

Usage: e2e_exports.py --driver DRIVER --fixture REAL_SET --screenshot FILE
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import copy_set, program_env, read_state, settings_homes, start_xvfb, stop_process  # noqa: E402

NAME = b"E2E Imported Bouquet"


def services_of(path, count):
    """The first plain service references of a bouquet file."""
    out = []
    with open(path, "rb") as f:
        for line in f:
            line = line.rstrip(b"\r\n")
            if line.startswith(b"#SERVICE 1:0:") and len(out) < count:
                out.append(line)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.fixture, "lamedb")):
        print("no real file-set; skipped")
        return 77

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-exports-")
    xvfb = None
    try:
        set_dir = copy_set(args.fixture, os.path.join(tmp, "set"))
        source = os.path.join(tmp, "elsewhere")
        os.makedirs(source)
        donor = sorted(glob.glob(os.path.join(set_dir, "userbouquet.*.tv")))[0]
        entries = services_of(donor, 3)
        with open(os.path.join(source, "userbouquet.e2eimport.tv"), "wb") as f:
            f.write(b"#NAME " + NAME + b"\n" + b"\n".join(entries) + b"\n")
        config_home, data_home = settings_homes(
            tmp, "LastUsedDirectory=%s\nAutoloadAtStart=1\n"
                 "FormMain.Left=0\nFormMain.Top=0\nFormMain.Width=1260\nFormMain.Height=760\n" % set_dir)
        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot)
        r = subprocess.run([args.driver, "--source", source, "--screenshot", os.path.abspath(args.screenshot)],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=150)
        out = r.stdout.decode("utf-8", "replace")
        sys.stdout.write(out)
        sys.stderr.write(r.stderr.decode("utf-8", "replace"))
        check(r.returncode == 0, f"driver exit code {r.returncode}")
        state = read_state(out)
        check(state.get("loaded") == "1", "set not loaded")
        check(state.get("entry.enabled") == "1", "menu entry disabled")
        check(state.get("folder") == "1", "no folder dialog")
        check(state.get("files") == "1", f"files listed {state.get('files')!r}")
        check(state.get("processed") == "1", "import dialog not processed")
        check(state.get("changed") == "1", "set not marked changed")
        check(state.get("saved") == "1", "set not saved")
        check(len(entries) == 3, "donor bouquet has too few services")

        written = [p for p in glob.glob(os.path.join(set_dir, "userbouquet.*.tv"))
                   if open(p, "rb").read().startswith(b"#NAME " + NAME)]
        check(len(written) == 1, f"new bouquet files: {len(written)}")
        if written:
            name = os.path.basename(written[0]).encode()
            with open(os.path.join(set_dir, "bouquets.tv"), "rb") as f:
                index = f.read()
            check(b'"' + name + b'"' in index, "the index does not name the new bouquet")
            with open(written[0], "rb") as f:
                text = f.read()
            refs = [e[len(b"#SERVICE "):].split(b":")[:10] for e in entries]
            got = [l[len(b"#SERVICE "):].split(b":")[:10] for l in text.splitlines() if l.startswith(b"#SERVICE ")]
            check(got == refs, f"entries {got!r} != {refs!r}")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")
    finally:
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e user bouquet import: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
