#!/usr/bin/env python3
"""Receives a real file-set through the FTP dialog of the real kestrova program: starts the
receiver's FTP peer serving a copy of the set as /etc/enigma2 (satellites.xml in /etc/tuxbox),
starts the program (with a user's receive added: tests/receiver/ftp_receive_e2e_driver.cpp) under
its own Xvfb display with a fresh settings folder pointing at the peer and an empty data folder,
lets it open the FTP dialog and click its receive button, and checks that the set arrived, byte for
byte, and is open.
Keeps a screenshot.

Usage: e2e_ftp_receive.py --exe PATH --python PYTHON --fixture DIR --screenshot FILE.png
"""
import argparse
import configparser
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import (  # noqa: E402
    count_bouquets, count_services, program_env, read_state, receiver_tree, require_set, run_program, settings_homes,
    start_ftp_peer, start_xvfb, stop_process)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--python", default=sys.executable, help="a python with pyftpdlib for the peer")
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()
    require_set(args.fixture)

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-ftp-")
    xvfb = None
    peer = None
    try:
        root, _, names = receiver_tree(args.fixture, tmp)
        record = os.path.join(tmp, "commands.txt")
        peer, port = start_ftp_peer(args.python, root, record)

        data_dir = os.path.join(tmp, "data-set")
        os.makedirs(data_dir)
        config_home, data_home = settings_homes(
            tmp,
            ("Dreambox%%20IP%%20Address=127.0.0.1\n"
             "Dreambox%%20FTP%%20Port%%20Number=%s\n"
             "Dreambox%%20Username=root\n"
             "Dreambox%%20Password=dreambox\n"
             "Global%%20Path%%20Data=%s\n"
             "ShowResultMessages=0\n")
            % (port, data_dir))

        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot)
        code, out, ended = run_program(args.exe, env)
        check(ended, "the program did not end")
        check(code == 0, f"exit code {code}")
        state = read_state(out)

        # Every file of the set arrived unchanged, and nothing else stayed behind.
        check(sorted(os.listdir(data_dir)) == names, f"data folder holds {sorted(os.listdir(data_dir))}")
        for name in names:
            got = os.path.join(data_dir, name)
            if os.path.exists(got):
                with open(got, "rb") as a, open(os.path.join(args.fixture, name), "rb") as b:
                    check(a.read() == b.read(), f"{name} differs")
        with open(record, "rb") as f:
            commands = f.read().decode("utf-8", "replace").splitlines()
        check("RETR /etc/enigma2/lamedb" in commands, "lamedb not fetched")
        check("RETR /etc/tuxbox/satellites.xml" in commands, "satellites.xml not fetched from /etc/tuxbox/")
        check(commands and commands[-1] == "QUIT", "the connection was not closed with QUIT")

        # The received set is open.
        check(state.get("title") == "Kestrova - " + data_dir, f"title {state.get('title')!r}")
        check(state.get("loaded") == "1", "set not loaded")
        check(state.get("menu") == "loaded", f"menu state {state.get('menu')!r}")
        check(state.get("dir") == data_dir, f"dir {state.get('dir')!r}")
        services = count_services(os.path.join(args.fixture, "lamedb"))
        check(state.get("services.total") == str(services),
              f"total services {state.get('services.total')!r}, expected {services}")
        bouquets = count_bouquets(args.fixture)
        check(state.get("bouquets") == str(bouquets), f"bouquets {state.get('bouquets')!r}, expected {bouquets}")
        check(state.get("status.3") == "Settings-type: 4", f"status panel 3 {state.get('status.3')!r}")
        check(not any(k.startswith("log.Error") or k.startswith("log.Warning") for k in state),
              "warnings or errors were logged")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")

        # The dialog stored its check boxes when it closed; the password went into the keyring.
        cfg = configparser.ConfigParser(interpolation=None)
        cfg.optionxform = str
        cfg.read(os.path.join(config_home, "Kestrova", "Kestrova.ini"))
        general = cfg["General"] if cfg.has_section("General") else {}
        check(general.get("CleanUpDreambox") in ("1", "true"), f"CleanUpDreambox {general.get('CleanUpDreambox')!r}")
        check(general.get("DataPathMode") in ("0", "false"), f"DataPathMode {general.get('DataPathMode')!r}")
        check(general.get("Dreambox%20Password") == "<keyring>",
              f"Dreambox Password in the file: {general.get('Dreambox%20Password')!r}")
    finally:
        if peer:
            peer.stdin.close()
            try:
                peer.wait(timeout=10)
            except subprocess.TimeoutExpired:
                peer.kill()
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e FTP receive: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
