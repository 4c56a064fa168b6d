#!/usr/bin/env python3
"""A version server for the tests: HTTPS on 127.0.0.1 with the certificate it is given.

Paths: /newer /same /older /malformed /huge /redirect-ftp /redirect-file /redirect-ok /silent /missing.
Prints the port on its first line once it listens.
"""
import argparse
import http.server
import socketserver
import ssl
import sys
import time

HEADER = "Kestrova Version Info"


def version_file(version, notes=("Faster open.", "New skins.")):
    lines = ["Some text before the section", HEADER, "v " + version] + list(notes) + ["(last line)", "---end---",
                                                                                       "after the section"]
    return ("\r\n".join(lines) + "\r\n").encode()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, body, status=200, headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        p = self.path
        if p == "/newer":
            self.reply(version_file("99.0.10.0", ("<b>bold</b> & notes", "second note")))
        elif p == "/same":
            self.reply(version_file(self.server.app_version))
        elif p == "/older":
            self.reply(version_file("0.0.0.1"))
        elif p == "/malformed":
            self.reply(b"nothing\r\nuseful here\r\n")
        elif p == "/badversion":
            self.reply(version_file("6.x.0.0"))
        elif p == "/huge":
            self.reply(version_file("99.0.0.0") + b"x" * (1536 * 1024))
        elif p == "/redirect-ftp":
            self.reply(b"", 302, [("Location", "ftp://127.0.0.1/aceversion.txt")])
        elif p == "/redirect-file":
            self.reply(b"", 302, [("Location", "file:///etc/hostname")])
        elif p == "/redirect-ok":
            self.reply(b"", 302, [("Location", "/newer")])
        elif p == "/silent":
            time.sleep(6)
            self.reply(b"")
        else:
            self.reply(b"not here", 404)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that give up (too large, untrusted) are part of the tests


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--app-version", required=True)
    a = ap.parse_args()
    srv = Server(("127.0.0.1", 0), Handler)
    srv.app_version = a.app_version
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(a.cert, a.key)
    srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    print(srv.server_address[1], flush=True)
    sys.stdout.close()
    srv.serve_forever()


if __name__ == "__main__":
    main()
