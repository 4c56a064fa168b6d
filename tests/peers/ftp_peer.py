#!/usr/bin/env python3
"""A receiver's FTP server for the tests, on loopback only.

Serves a folder as the receiver's file system (/etc/enigma2, /etc/tuxbox, /share, /tmp below
--root), answers "NLST folder*" with one "folder + name" entry per line as receivers do (or, as
some servers do, takes only "NLST folder" and answers bare names), can
require explicit TLS, refuse every login, drop the connection on a given download, and record
every command it receives (one "CMD arg" line each, flushed at once).

Prints "PORT <n>" on its first line when it listens. Ends when its standard input closes, so a
test that dies never leaves it behind.
"""
import argparse
import fnmatch
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

RECEIVER_FOLDERS = ("etc/enigma2", "etc/tuxbox", "share", "tmp")


class PatientTlsDtp(TLS_DTPHandler):
    """Lets the client start TLS on a data connection before it sends the transfer command (libcurl
    does; the library's own handler would drop the connection)."""

    def readable(self):
        if self._ssl_accepting:
            return True
        return super().readable()

    def _drain_tls(self):
        # Bytes the TLS layer has already decrypted raise no poll event; an upload whose client
        # closes right after its last record would otherwise lose them.
        try:
            while (self.receive and not self._closed and self._ssl_established
                   and self.socket.pending() > 0):
                self.handle_read()
        except Exception:
            pass

    def handle_read_event(self):
        super().handle_read_event()
        self._drain_tls()

    def handle_close(self):
        self._drain_tls()
        super().handle_close()


def make_handler(base, options, record):
    class ReceiverHandler(base):
        # Names are the receiver's bytes: keep them as they come.
        unicode_errors = "surrogateescape"
        auth_failed_timeout = 0
        max_login_attempts = 1

        def note(self, text):
            if record is not None:
                record.write(text.encode("utf8", "surrogateescape") + b"\n")
                record.flush()

        def pre_process_command(self, line, cmd, arg):
            self.note(line)
            return super().pre_process_command(line, cmd, arg)

        def ftp_NLST(self, path):
            virtual = self.fs.fs2ftp(path)
            folder, pattern = os.path.split(path)
            if options.refuse_nlst:
                self.respond("550 Permission denied.")
                return None
            try:
                if options.nlst_folder_only:
                    # Servers that take only a folder: no patterns, bare names, "." and "..".
                    if any(c in pattern for c in "*?[") or not os.path.isdir(path):
                        self.respond("550 No such file or directory.")
                        return None
                    entries = [".", ".."] + sorted(os.listdir(path))
                elif any(c in pattern for c in "*?["):
                    names = sorted(fnmatch.filter(os.listdir(folder), pattern))
                    prefix = self.fs.fs2ftp(folder).rstrip("/") + "/"
                    entries = [prefix + n for n in names if os.path.isfile(os.path.join(folder, n))]
                elif os.path.isdir(path):
                    prefix = virtual.rstrip("/") + "/"
                    entries = [prefix + n for n in sorted(os.listdir(path))]
                else:
                    os.lstat(path)
                    entries = [virtual]
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return None
            data = "".join(e + "\r\n" for e in entries)
            self.push_dtp_data(data.encode("utf8", "surrogateescape"), cmd="NLST")
            return path

        def ftp_RETR(self, file):
            if options.drop_on and os.path.basename(file) == options.drop_on:
                self.note("DROPPED " + self.fs.fs2ftp(file))
                self.respond("150 File status okay. About to open data connection.")
                self.close()
                return None
            return super().ftp_RETR(file)

        def on_file_received(self, file):
            self.note("STORED " + self.fs.fs2ftp(file))

    return ReceiverHandler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="root")
    parser.add_argument("--password", default="dreambox")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--refuse-login", action="store_true")
    parser.add_argument("--drop-on", help="drop the connection when this file is fetched")
    parser.add_argument("--record", help="file that receives every command")
    parser.add_argument("--refuse-nlst", action="store_true", help="refuse every NLST")
    parser.add_argument("--nlst-folder-only", action="store_true",
                        help="NLST takes a folder only and answers bare names")
    options = parser.parse_args()

    if options.host not in ("127.0.0.1", "::1"):
        sys.exit("the peer listens on loopback only")

    logging.basicConfig(level=logging.CRITICAL)
    root = os.path.abspath(options.root)
    for folder in RECEIVER_FOLDERS:
        os.makedirs(os.path.join(root, folder), exist_ok=True)

    authorizer = DummyAuthorizer()
    if not options.refuse_login:
        authorizer.add_user(options.user, options.password, root, perm="elradfmwMT")

    record = open(options.record, "ab") if options.record else None
    if options.tls_cert:
        handler = make_handler(TLS_FTPHandler, options, record)
        handler.certfile = options.tls_cert
        handler.keyfile = options.tls_key
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = PatientTlsDtp
        # TLS 1.3 stays on offer, as on current servers: the client keeps to 1.2 itself.
    else:
        handler = make_handler(FTPHandler, options, record)
    handler.authorizer = authorizer
    handler.banner = "receiver peer ready"
    handler.passive_ports = None

    server = FTPServer((options.host, options.port), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
