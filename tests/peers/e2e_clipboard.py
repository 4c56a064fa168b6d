#!/usr/bin/env python3
"""End-to-end cut and paste between two instances under one Xvfb display: the first opens a copy of
a real file-set at start and copies its first named services with Ctrl+C; while it still owns the
clipboard, the second opens a copy of another set, pastes into its first TV bouquet with Ctrl+V and
saves. The second set's written bouquet file must hold the services' lines and its services file
the services. A screenshot of the pasting window is kept.

Usage: e2e_clipboard.py --driver PATH --source DIR --target DIR --screenshot FILE.png
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import copy_set, program_env, read_state, settings_homes, start_xvfb, stop_process  # noqa: E402

COUNT = 3


def service_lines(path):
    with open(path, "rb") as f:
        return [line.strip().lower() for line in f.read().split(b"\n") if line.startswith(b"#SERVICE")]


def lamedb_keys(path):
    """The identity lines of a version-4 services file's services, lower-cased."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    start = lines.index(b"services") + 1
    end = lines.index(b"end", start)
    return {lines[i].strip().lower() for i in range(start, end, 3)}


def lamedb_names(path):
    """The name lines of a version-4 services file's services."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    start = lines.index(b"services") + 1
    end = lines.index(b"end", start)
    return {lines[i].rstrip(b"\r") for i in range(start + 1, end, 3)}


def lamedb_key(ref):
    """The services-file identity of a bouquet reference "1:0:type:sid:tsid:nid:uniq:"."""
    _, _, typ, sid, tsid, nid, uniq = ref.split(":")[:7]
    return ("%04x:%08x:%04x:%04x:%d:" % (int(sid, 16), int(uniq, 16), int(tsid, 16), int(nid, 16),
                                         int(typ, 16))).encode()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--target", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-clip-")
    xvfb = None
    first = None
    try:
        source = copy_set(args.source, os.path.join(tmp, "a", "set"))
        target = copy_set(args.target, os.path.join(tmp, "b", "set"))
        layout = "FormMain.Left=0\nFormMain.Top=0\nFormMain.Width=1260\nFormMain.Height=760\n"
        homes = {}
        for name, folder in (("a", source), ("b", target)):
            homes[name] = settings_homes(os.path.join(tmp, name),
                                         "LastUsedDirectory=%s\nAutoloadAtStart=1\n%s" % (folder, layout))
        xvfb, display = start_xvfb()
        release = os.path.join(tmp, "release")
        env_a = program_env(display, os.path.join(tmp, "a"), *homes["a"], os.path.join(tmp, "a.png"))
        env_b = program_env(display, os.path.join(tmp, "b"), *homes["b"], args.screenshot)

        first = subprocess.Popen([args.driver, "--mode", "copy", "--count", str(COUNT), "--release", release],
                                 env=env_a, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        err_a = []
        threading.Thread(target=lambda: err_a.append(first.stderr.read()), daemon=True).start()
        out_a = []
        # Read until the first instance holds the clipboard.
        timer = threading.Timer(90, first.kill)
        timer.start()
        for raw in first.stdout:
            line = raw.decode("utf-8", "replace")
            out_a.append(line)
            if line.startswith("copied="):
                break
        timer.cancel()
        state_a = read_state("".join(out_a))
        check(state_a.get("loaded") == "1", "the source set did not open")
        check(state_a.get("copy.selected") == str(COUNT), f"selected {state_a.get('copy.selected')!r}")
        check(state_a.get("copy.block") == "1", "Ctrl+C placed no block on the clipboard")
        refs = [state_a[f"copy.ref.{i}"] for i in range(COUNT) if f"copy.ref.{i}" in state_a]
        names = [state_a.get(f"copy.name.{i}", "") for i in range(COUNT)]
        check(len(refs) == COUNT and all(names), f"copied {refs!r} named {names!r}")

        r = subprocess.run([args.driver, "--mode", "paste", "--screenshot", os.path.abspath(args.screenshot)],
                           env=env_b, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=150)
        out_b = r.stdout.decode("utf-8", "replace")
        sys.stdout.write(out_b)
        sys.stderr.write(r.stderr.decode("utf-8", "replace"))
        check(r.returncode == 0, f"paste driver exit code {r.returncode}")
        state_b = read_state(out_b)

        open(release, "w").close()
        rest, _ = first.communicate(timeout=60)
        sys.stdout.write("".join(out_a) + rest.decode("utf-8", "replace"))
        check(first.returncode == 0, f"copy driver exit code {first.returncode}")

        check(state_b.get("loaded") == "1", "the target set did not open")
        check(state_b.get("paste.block") == "1", "the second instance saw no block on the clipboard")
        rows = int(state_b.get("det.rows", "0"))
        check(state_b.get("after.rows") == str(rows + COUNT), f"rows {rows} -> {state_b.get('after.rows')!r}")
        check(state_b.get("after.changed") == "1", "the paste did not mark the set changed")
        check(state_b.get("saved.changed") == "0", "the save left the set changed")
        check(not any(k.startswith("log.Error") for k in state_b), "errors were logged")

        bouquet = state_b.get("det.file", "")
        lines = service_lines(os.path.join(target, bouquet)) if bouquet else []
        before = service_lines(os.path.join(args.target, bouquet)) if bouquet else []
        check(len(lines) == len(before) + COUNT, f"{bouquet}: {len(before)} -> {len(lines)} lines")
        keys = lamedb_keys(os.path.join(target, "lamedb"))
        written_names = lamedb_names(os.path.join(target, "lamedb"))
        for name in names:
            check(name.encode() in written_names, f"the services file lacks the name {name!r}")
        for i, ref in enumerate(refs):
            tail = lines[len(before) + i] if len(lines) > len(before) + i else b""
            check(("#service " + ref).encode() in tail, f"line {len(before) + i} is {tail!r}, wanted {ref!r}")
            check(any(k.startswith(lamedb_key(ref)) for k in keys), f"the services file lacks {lamedb_key(ref)!r}")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")
    finally:
        if first and first.poll() is None:
            first.kill()
            first.wait()
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e clipboard between two instances: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
