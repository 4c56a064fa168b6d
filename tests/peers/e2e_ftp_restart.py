#!/usr/bin/env python3
"""Presses "Restart Enigma2" in the FTP dialog of the real kestrova program: starts the receiver's
FTP peer with a copy of the set (the button shows for a version-4 set, so the set is received
first) and busybox telnetd with the fake shell of telnet_shell.py, starts the program (with the
user's clicks added: tests/receiver/ftp_restart_e2e_driver.cpp) under its own Xvfb display, and
finds the restart command in the fake shell's record. Keeps a screenshot.

Usage: e2e_ftp_restart.py --exe PATH --python PYTHON --busybox PATH --fixture DIR --screenshot FILE.png
"""
import argparse
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import (  # noqa: E402
    count_bouquets, count_services, program_env, read_state, receiver_tree, require_set, run_program, settings_homes,
    start_ftp_peer, start_xvfb, stop_process)

PEERS = os.path.dirname(os.path.abspath(__file__))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--python", default=sys.executable, help="a python with pyftpdlib for the peer")
    ap.add_argument("--busybox", default="/bin/busybox")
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
    telnetd = None
    try:
        root, _, _ = receiver_tree(args.fixture, tmp)
        record = os.path.join(tmp, "commands.txt")
        peer, port = start_ftp_peer(args.python, root, record)

        # The fake shell behind busybox telnetd: it records every line and runs nothing.
        shell_dir = os.path.join(tmp, "shell")
        os.makedirs(shell_dir)
        with open(os.path.join(shell_dir, "issue"), "w") as f:
            f.write("")
        login = os.path.join(shell_dir, "login.sh")
        with open(login, "w") as f:
            f.write("#!/bin/sh\nexec %s %s %s\n" % (args.python, os.path.join(PEERS, "telnet_shell.py"), shell_dir))
        os.chmod(login, stat.S_IRWXU)
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        telnet_port = probe.getsockname()[1]
        probe.close()
        telnetd = subprocess.Popen([args.busybox, "telnetd", "-F", "-K", "-p", str(telnet_port), "-b", "127.0.0.1",
                                    "-l", login, "-f", os.path.join(shell_dir, "issue")],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(150):
            try:
                socket.create_connection(("127.0.0.1", telnet_port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.02)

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
        env = program_env(display, tmp, config_home, data_home, args.screenshot,
                          {"KESTROVA_E2E_TELNET_PORT": str(telnet_port)})
        code, out, ended = run_program(args.exe, env)
        check(ended, "the program did not end")
        check(code == 0, f"exit code {code}")
        state = read_state(out)

        check(state.get("loaded") == "1", "set not loaded")
        record_path = os.path.join(shell_dir, "record.tsv")
        lines = []
        if os.path.exists(record_path):
            with open(record_path, encoding="utf-8") as f:
                lines = [line.rstrip("\n").split("\t", 1) for line in f]
        check(["login", "root"] in lines, f"no login in the shell's record: {lines}")
        check(["cmd", "killall -9 enigma2"] in lines, f"no restart command in the shell's record: {lines}")
        check([k for k, _ in lines].count("login") == 1, f"more than one login: {lines}")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")
    finally:
        if peer:
            peer.stdin.close()
            try:
                peer.wait(timeout=10)
            except subprocess.TimeoutExpired:
                peer.kill()
        if telnetd:
            stop_process(telnetd)
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e FTP restart: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
