#!/usr/bin/env python3
"""The login and shell that busybox telnetd runs for the tests: a scripted login and a fake shell
that records each line it gets and prints a receiver-like prompt. It runs nothing: every command
is only recorded and answered with canned text, "reboot" included.

Usage: telnet_shell.py STATE_DIR. STATE_DIR/shell.json (optional) holds
  "user", "password", "prompt", "unzip_status" (the status echoed after an unzip line),
  "login" (false: no login, straight to the prompt), "banner" (text shown before the login),
  "last_login" (true: a "Last login:" line after the login, as a stock login shows).
Records go to STATE_DIR/record.tsv, one "kind<TAB>text" line each: login, password (ok/wrong),
cmd, passwd_input.
"""
import json
import os
import select
import sys
import termios
import time

STATE = sys.argv[1]


def load():
    cfg = {"user": "root", "password": "dreambox", "prompt": "root@dreambox:~# ", "unzip_status": 0, "login": True,
           "banner": "", "last_login": False}
    try:
        with open(os.path.join(STATE, "shell.json"), encoding="utf-8") as f:
            cfg.update(json.load(f))
    except FileNotFoundError:
        pass
    return cfg


def out(text):
    os.write(1, text.encode("utf-8"))


def record(kind, text):
    with open(os.path.join(STATE, "record.tsv"), "a", encoding="utf-8") as f:
        f.write("%s\t%s\n" % (kind, text.replace("\t", " ")))


def readline(timeout=None):
    """One line from the terminal; None at the end of the session or after timeout seconds."""
    data = b""
    while not data.endswith(b"\n"):
        if timeout is not None:
            ready, _, _ = select.select([0], [], [], timeout)
            if not ready:
                return None
        try:
            chunk = os.read(0, 1024)
        except OSError:
            return None
        if not chunk:
            return None
        data += chunk
    return data.decode("utf-8", "replace").rstrip("\r\n")


def set_echo(on):
    try:
        attrs = termios.tcgetattr(0)
        attrs[3] = attrs[3] | termios.ECHO if on else attrs[3] & ~termios.ECHO
        termios.tcsetattr(0, termios.TCSANOW, attrs)
    except termios.error:
        pass


def login(cfg):
    out(cfg["banner"])
    for _ in range(3):
        out("\ndreambox login: ")
        user = readline(30)
        if user is None:
            return False
        out("Password: ")
        set_echo(False)
        password = readline(30)
        set_echo(True)
        out("\n")
        if password is None:
            return False
        record("login", user)
        record("password", "ok" if password == cfg["password"] else "wrong")
        if user == cfg["user"] and password == cfg["password"]:
            if cfg["last_login"]:
                out("Last login: Sun Dec 27 01:00:00 2026 from 127.0.0.1 on pts/0\n")
            return True
        out("Login incorrect\n")
    return False


def shell(cfg):
    out("\nWelcome to your receiver (test stand-in)\n\n")
    while True:
        out(cfg["prompt"])
        line = readline()
        if line is None:
            return
        record("cmd", line)
        if line == "reboot":
            out("The system is going down NOW!\n")
            return
        if line == "exit":
            return
        if line.startswith("unzip "):
            if 'echo "unzip-status:$?"' in line:
                out("unzip-status:%d\n" % int(cfg["unzip_status"]))
        elif line == "passwd":
            out("Changing password for root\nNew Password: ")
            answer = readline(1.0)
            if answer is not None:
                record("passwd_input", answer)
            out("\npasswd: password for root is unchanged\n")
        elif line == "hang":
            time.sleep(60)
        elif line == "chatter":
            for _ in range(300):
                out("tick\n")
                time.sleep(0.1)
        elif line in ("rm /tmp/picon.zip", "killall -9 enigma2", ""):
            pass
        else:
            out("ran: %s\n" % line)


def main():
    cfg = load()
    if cfg["login"] and not login(cfg):
        return
    shell(cfg)


if __name__ == "__main__":
    main()
