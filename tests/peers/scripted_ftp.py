#!/usr/bin/env python3
"""An FTP server with scripted replies for the tests, on loopback only.

Greets, answers USER and PASS with the replies given, and can stall at a chosen stage: the
connection itself, before the greeting, after the password, or in the middle of a download. Any other command gets a plain
positive reply; EPSV opens a data port and RETR sends a few bytes, then stalls.

Prints "PORT <n>" on its first line when it listens. Ends when its standard input closes.
"""
import argparse
import os
import socket
import sys
import threading
import time


def serve(conn, options):
    f = conn.makefile("rb")

    def reply(text):
        conn.sendall(text.encode() + b"\r\n")

    if options.stall == "greeting":
        time.sleep(3600)
    reply("220 scripted peer ready")
    data = None
    while True:
        line = f.readline()
        if not line:
            return
        cmd = line.decode("latin-1").strip().split(" ")[0].upper()
        if cmd == "USER":
            reply(options.user_reply)
            if options.user_reply.startswith("421"):
                conn.close()
                return
        elif cmd == "PASS":
            if options.stall == "login":
                time.sleep(3600)
            reply(options.pass_reply)
        elif cmd == "EPSV":
            data = socket.socket()
            data.bind(("127.0.0.1", 0))
            data.listen(1)
            reply("229 Entering Extended Passive Mode (|||%d|)" % data.getsockname()[1])
        elif cmd == "PWD":
            reply('257 "/" is the current directory')
        elif cmd == "SIZE":
            reply("213 100000")
        elif cmd == "RETR" and data is not None:
            reply("150 Opening BINARY mode data connection.")
            d, _ = data.accept()
            d.sendall(b"x" * 10)
            time.sleep(3600)
        elif cmd == "QUIT":
            reply("221 Goodbye.")
            return
        else:
            reply("200 OK.")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--user-reply", default="331 Please specify the password.")
    parser.add_argument("--pass-reply", default="230 Login successful.")
    parser.add_argument("--stall", choices=["none", "connect", "greeting", "login", "transfer"], default="none")
    options = parser.parse_args()
    if options.host not in ("127.0.0.1", "::1"):
        sys.exit("the peer listens on loopback only")

    server = socket.socket(socket.AF_INET6 if ":" in options.host else socket.AF_INET)
    server.bind((options.host, 0))
    port = server.getsockname()[1]
    if options.stall == "connect":
        # A queue that is full and never taken from: a new connection is never completed.
        server.listen(0)
        fillers = []
        for _ in range(4):
            f = socket.socket()
            f.setblocking(False)
            f.connect_ex((options.host, port))
            fillers.append(f)
        time.sleep(0.2)
        print("PORT %d" % port, flush=True)
        sys.stdin.read()
        return
    server.listen(4)
    print("PORT %d" % port, flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, options), daemon=True).start()


if __name__ == "__main__":
    main()
