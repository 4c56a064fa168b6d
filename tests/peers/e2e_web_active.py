#!/usr/bin/env python3
"""The active-service line of the real kestrova program: starts the receiver's web interface
stand-in, starts the program under its own Xvfb display with a fresh settings folder pointing at it
("Show Active Service" and "Show Signal Strength" on, a copy of the set opened at start), waits for
the first refreshes and checks that the program asked for the active service, the volume state and
the signal, logged no error and ended cleanly. Keeps a screenshot.

With --zap-row N the program is the zap driver (tests/receiver/web_zap_e2e_driver.cpp): the row is
clicked and the zap key pressed; the zap must reach the receiver with the row's reference, the
toolbar be disabled meanwhile, and the line then show the service the receiver reports.

Usage: e2e_web_active.py --exe PATH --python PYTHON --fixture DIR --screenshot FILE.png [--zap-row N]
"""
import argparse
import json
import os
import shutil
import sys
import tempfile
from urllib.parse import quote

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import (copy_set, end_peer, program_env, read_state, run_program, settings_homes,  # noqa: E402
                       start_peer, start_xvfb, stop_process)



def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--python", default=sys.executable)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--screenshot", required=True)
    ap.add_argument("--zap-row", type=int)
    args = ap.parse_args()
    zap = args.zap_row is not None
    active_name = "E2E Active Service"

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-web-")
    xvfb = None
    peer = None
    try:
        data_dir = os.path.join(tmp, "data-set")
        copy_set(args.fixture, data_dir)
        state_dir = os.path.join(tmp, "peer")
        os.makedirs(state_dir)
        peer, port = start_peer(args.python, "web_receiver.py", state_dir)
        with open(os.path.join(state_dir, "config.json"), "w") as f:
            json.dump({"service_name": active_name}, f)

        config_home, data_home = settings_homes(
            tmp,
            ("Dreambox%%20IP%%20Address=127.0.0.1\n"
             "Dreambox%%20HTTP%%20Port%%20Number=%s\n"
             "Dreambox%%20Username=root\n"
             "Dreambox%%20Password=dreambox\n"
             "Global%%20Path%%20Data=%s\n"
             "AutoloadAtStart=true\n"
             "LastUsedDirectory=%s\n"
             "Show%%20Active%%20Service=true\n"
             "Show%%20Signal%%20Strength=true\n"
             "Enable%%20ZAP%%20function=%s\n"
             "ShowResultMessages=0\n")
            % (port, data_dir, data_dir, "true" if zap else "false"))

        xvfb, display = start_xvfb()
        extra = {
            # The first timer (half a second), then time for its requests.
            "KESTROVA_STATE_DUMP_DELAY_MS": "3000"}
        if zap:
            extra.update({"KESTROVA_E2E_ZAP_ROW": str(args.zap_row), "KESTROVA_E2E_ZAP_EXPECT": active_name})
        env = program_env(display, tmp, config_home, data_home, args.screenshot, extra)
        code, out, ended = run_program(args.exe, env, timeout=120 if zap else 60)
        check(ended, "the program did not end")
        check(code == 0, f"exit code {code}")
        state = read_state(out)
        check(state.get("loaded") == "1", "set not loaded")
        check(not any(k.startswith("log.Error") or k.startswith("log.Warning") for k in state),
              "warnings or errors were logged")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")

        targets = []
        record = os.path.join(state_dir, "requests.tsv")
        if os.path.exists(record):
            with open(record, encoding="utf-8", errors="replace") as f:
                targets = [line.split("\t")[1] for line in f if "\t" in line]
        for path in ("/web/subservices", "/web/vol?set=state", "/web/signal"):
            check(any(t.startswith(path) for t in targets), f"no request for {path}: {targets}")
        zaps = [t for t in targets if t.startswith("/web/zap")]
        if not zap:
            check(not zaps, "a zap was sent without a command")
        else:
            ref = state.get("zap.ref", "")
            check(ref != "", "no service was selected for the zap: " + state.get("zap.error", ""))
            check(state.get("zap.started") == "1", "the zap key started no zap")
            check(state.get("zap.toolbarDisabled") == "1", "the toolbar stayed enabled during the zap")
            check(state.get("zap.ended") == "1" and state.get("zap.toolbarEnabled") == "1",
                  "the zap did not end with the toolbar enabled")
            wanted = "/web/zap?sRef=" + quote(ref, safe=":")
            check(len(zaps) == 1 and zaps[0].split("&")[0] == wanted, f"zap requests {zaps}, wanted {wanted}")
            check(state.get("zap.infoShown") == "1" and active_name in state.get("zap.info", ""),
                  "the active service is not shown: " + state.get("zap.info", ""))
            after = targets[targets.index(zaps[0]) + 1:] if zaps else []
            check(any(t.startswith("/web/subservices") for t in after), "no refresh after the zap")
    finally:
        end_peer(peer)
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e web zap: ok" if zap else "e2e web active service: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
