#!/usr/bin/env python3
"""A stand-in for the receiver's web interface, for tests, on loopback only.

Answers the requests the program sends with the XML it reads, requires basic authentication,
hands out session ids and records each request. Listens on 127.0.0.1 and ::1 on one port, plain
HTTP or HTTPS (--cert/--key).

Control: STATE/config.json is read before each request (a missing file means defaults):
  "session": id to hand out ("0" answers 0, null leaves the tag out); default sid1, sid2, ...
  "require_session": requests other than /web/session need a handed-out id (else 412)
  "rules": [{"prefix": "/web/zap", "delay": 1.5, "status": 500, "drop": true, "body": "...",
             "times": 1}]  -- the first rule whose prefix starts the request target applies
  "service_name", "snr", "volume", "muted", "title", "description", "extended", "zap_state",
  "switch_reply", "reload_modes": {"3": false}, "reload_v2": ["+ok", "+ok"],
  "no_session": no /web/session (404), "chunked": replies in chunks with a session cookie
A successful zap makes its sRef the active service's reference.
"volume" and "muted" set the state when the file changes; the volume and mute requests change it.
Each request is appended to STATE/requests.tsv as one line of tab-separated fields: method,
target, credentials ("-" without), connection number, request number on that connection, "v4" or
"v6", HTTP version, body length. Prints "PORT n" once listening; ends when stdin closes.
"""
import argparse
import base64
import json
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit


class Receiver:
    def __init__(self, state_dir, user, password, tls):
        self.dir = state_dir
        self.user = user
        self.password = password
        self.tls = tls
        self.lock = threading.Lock()
        self.volume = 40
        self.muted = False
        self.sessions = set()
        self.session_counter = 0
        self.rule_uses = {}
        self.config_text = None
        self.config = {}
        self.connection_counter = 0
        # The service the last successful zap switched to; the active service from then on.
        self.active_ref = "1:0:19:283D:3FB:1:C00000:0:0:0:"

    def load_config(self):
        path = os.path.join(self.dir, "config.json")
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except FileNotFoundError:
            text = "{}"
        if text != self.config_text:
            self.config_text = text
            self.config = json.loads(text or "{}")
            self.rule_uses = {}
            if "volume" in self.config:
                self.volume = int(self.config["volume"])
            if "muted" in self.config:
                self.muted = bool(self.config["muted"])
        return self.config

    def record(self, fields):
        clean = [str(x).replace("\t", " ").replace("\n", " ") for x in fields]
        with open(os.path.join(self.dir, "requests.tsv"), "a", encoding="utf-8") as f:
            f.write("\t".join(clean) + "\n")

    def new_session(self, config):
        if "session" in config:
            sid = config["session"]
        else:
            self.session_counter += 1
            sid = "sid%d" % self.session_counter
        if sid not in (None, "0"):
            self.sessions.add(sid)
        return sid

    def rule_for(self, config, target):
        for index, rule in enumerate(config.get("rules", [])):
            if target.startswith(rule.get("prefix", "")):
                times = rule.get("times")
                used = self.rule_uses.get(index, 0)
                if times is not None and used >= times:
                    continue
                self.rule_uses[index] = used + 1
                return rule
        return None


XML_HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'


def simple_result(state, text):
    return (XML_HEAD + "<e2simplexmlresult>\n\t<e2state>%s</e2state>\n\t<e2statetext>%s</e2statetext>\n"
            "</e2simplexmlresult>\n" % (state, text))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ReceiverWeb/1.0"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        rx = self.server.receiver
        with rx.lock:
            rx.connection_counter += 1
            self.connection_id = rx.connection_counter
        self.requests_on_connection = 0

    def do_GET(self):
        self.handle_request()

    def do_POST(self):
        self.handle_request()

    chunked = False

    def reply(self, status, body, content_type="text/xml; charset=UTF-8", extra=None):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if self.chunked:
            # As the receiver's own server answers: in chunks, with a session cookie.
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Set-Cookie", "TWISTED_SESSION=c0ffee%d; Path=/" % self.connection_id)
        else:
            self.send_header("Content-Length", str(len(data)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.chunked:
            for i in range(0, len(data), 64):
                part = data[i:i + 64]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(data)

    def handle_request(self):
        rx = self.server.receiver
        self.requests_on_connection += 1
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        target = self.path
        parts = urlsplit(target)
        query = parse_qs(parts.query, keep_blank_values=True)
        auth = self.headers.get("Authorization")
        credentials = None
        if auth and auth.startswith("Basic "):
            try:
                credentials = base64.b64decode(auth[6:]).decode("utf-8")
            except Exception:
                credentials = "?"
        with rx.lock:
            config = rx.load_config()
            rule = rx.rule_for(config, target)
            self.chunked = bool(config.get("chunked"))
            rx.record([self.command, target, credentials if credentials is not None else "-",
                       self.connection_id, self.requests_on_connection,
                       "v6" if self.server.address_family == socket.AF_INET6 else "v4",
                       self.request_version, len(body)])
        if credentials != "%s:%s" % (rx.user, rx.password):
            self.reply(401, "<html><body>401 Unauthorized</body></html>", "text/html",
                       {"WWW-Authenticate": 'Basic realm="receiver"'})
            return
        if rule:
            if rule.get("delay"):
                time.sleep(float(rule["delay"]))
            if rule.get("drop"):
                self.close_connection = True
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                return
            if "status" in rule or "body" in rule:
                self.reply(int(rule.get("status", 200)), rule.get("body", ""))
                return
        with rx.lock:
            status, text = self.answer(rx, config, parts.path, query)
        self.reply(status, text)

    def answer(self, rx, config, path, query):
        sid = query.get("sessionid", [None])[0]
        if path == "/web/session" and config.get("no_session"):
            return 404, "<html><body>404 Not Found</body></html>"
        if path == "/web/session":
            value = rx.new_session(config)
            if value is None:
                return 200, XML_HEAD + "<e2result>True</e2result>\n"
            return 200, XML_HEAD + "<e2sessionid>%s</e2sessionid>\n" % value
        if config.get("require_session") and sid not in rx.sessions:
            return 412, simple_result("False", "Session error")
        if path == "/web/subservices":
            name = config.get("service_name", "Sport &amp; More")
            return 200, (XML_HEAD + "<e2servicelist>\n\t<e2service>\n"
                         "\t\t<e2servicereference>%s</e2servicereference>\n"
                         "\t\t<e2servicename>%s</e2servicename>\n\t</e2service>\n</e2servicelist>\n"
                         % (rx.active_ref, name))
        if path == "/web/vol":
            action = query.get("set", ["state"])[0]
            if action == "mute":
                rx.muted = not rx.muted
            elif action.startswith("set") and action[3:].isdigit():
                rx.volume = max(0, min(100, int(action[3:])))
            elif action == "up":
                rx.volume = min(100, rx.volume + 5)
            elif action == "down":
                rx.volume = max(0, rx.volume - 5)
            return 200, (XML_HEAD + "<e2volume>\n\t<e2result>True</e2result>\n\t<e2resulttext>State</e2resulttext>\n"
                         "\t<e2current>%s</e2current>\n\t<e2ismuted>%s</e2ismuted>\n</e2volume>\n"
                         % (config.get("volume_text", rx.volume), "True" if rx.muted else "False"))
        if path == "/web/signal":
            snr = config.get("snr", "12.50 dB")
            return 200, (XML_HEAD + "<e2frontendstatus>\n\t<e2snrdb>\n\t\t%s\n\t</e2snrdb>\n\t<e2snr>76 %%</e2snr>\n"
                         "\t<e2ber>0</e2ber>\n\t<e2acg>91 %%</e2acg>\n</e2frontendstatus>\n" % snr)
        if path == "/web/zap":
            state = config.get("zap_state", "True")
            if state == "True" and query.get("sRef"):
                rx.active_ref = query["sRef"][0]
            return 200, simple_result(state, "Active service is now '%s'" % query.get("sRef", [""])[0])
        if path == "/cgi-bin/switchService":
            return 200, config.get("switch_reply", "0")
        if path == "/web/epgservicenow":
            return 200, (XML_HEAD + "<e2eventlist>\n\t<e2event>\n\t\t<e2eventid>4711</e2eventid>\n"
                         "\t\t<e2eventtitle>%s</e2eventtitle>\n"
                         "\t\t<e2eventdescription>%s</e2eventdescription>\n"
                         "\t\t<e2eventdescriptionextended>%s</e2eventdescriptionextended>\n"
                         "\t</e2event>\n</e2eventlist>\n"
                         % (config.get("title", "News &amp; Weather"), config.get("description", "Headlines"),
                            config.get("extended", "None")))
        if path == "/web/servicelistreload":
            mode = query.get("mode", [""])[0]
            known = config.get("reload_modes", {}).get(mode, mode in ("0", "1", "2", "3", "4"))
            if known:
                return 200, simple_result("True", "reloaded")
            return 200, simple_result("False", "mode unknown")
        if path == "/cgi-bin/reloadSettings":
            return 200, config.get("reload_v2", ["+ok", "+ok"])[0]
        if path == "/cgi-bin/reloadUserBouquets":
            return 200, config.get("reload_v2", ["+ok", "+ok"])[1]
        return 404, "<html><body>404 Not Found</body></html>"


class Server4(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    address_family = socket.AF_INET
    context = None

    # The TLS handshake runs in the connection's own thread, so one stalled client blocks no other.
    def get_request(self):
        sock, addr = self.socket.accept()
        if self.context:
            sock = self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, addr

    def handle_error(self, request, client_address):
        pass  # refused handshakes and dropped clients are part of the tests


class Server6(Server4):
    address_family = socket.AF_INET6


def make_servers(receiver, context):
    # One port for both families, so that one setting reaches the receiver over either.
    for _ in range(50):
        s4 = Server4(("127.0.0.1", 0), Handler)
        port = s4.server_address[1]
        try:
            s6 = Server6(("::1", port), Handler)
        except OSError:
            s4.server_close()
            continue
        servers = [s4, s6]
        for s in servers:
            s.receiver = receiver
            s.context = context
        return port, servers
    raise SystemExit("no free port for both families")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--state", required=True)
    ap.add_argument("--user", default="root")
    ap.add_argument("--password", default="dreambox")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    a = ap.parse_args()
    context = None
    if a.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(a.cert, a.key)
    receiver = Receiver(a.state, a.user, a.password, bool(context))
    port, servers = make_servers(receiver, context)
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    print("PORT %d" % port, flush=True)
    # Ends when the test closes our stdin (or kills us).
    try:
        sys.stdin.read()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
