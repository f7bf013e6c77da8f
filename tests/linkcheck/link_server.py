#!/usr/bin/env python3
"""The web server the link check's tests ask: on 127.0.0.1 only, on ports chosen free when it
starts (written to --port-file, one a line), bounded in requests and in time, and stopped by a
request for /stop. It counts what it is asked, and /stats answers the counts as JSON.

Paths (HEAD and GET alike unless said):
  /status/N          answers N
  /moved             301 to /status/200
  /loop/a, /loop/b   302 to each other
  /chain/N           302 to /chain/N-1, /chain/0 answers 200
  /no-head           405 to HEAD, 200 to GET
  /busy/KEY          429 with Retry-After: 1 the first time, 200 after
  /always-busy       429 with Retry-After: 1 every time
  /unavailable       503 with Retry-After: 1 every time
  /slow              200 after 3 s
  /counted/KEY       200
  /delayed/KEY       200 after 0.5 s
  /big-headers       200 with 100 KiB of headers
  /stats             the counts: {"requests": {path: [[method, seconds since start], ...]},
                     "maxActive": N, "maxActivePerPort": {port: N}, "userAgents": [...]}
"""
import argparse
import json
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

START = time.monotonic()
LOCK = threading.Lock()
STATE = {"requests": {}, "active": 0, "maxActive": 0, "activePerPort": {}, "maxActivePerPort": {},
         "userAgents": set(), "total": 0}
STOP = threading.Event()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def leave(self):
        # A request stops counting as active before its answer goes out: the client may send
        # its next request as soon as the answer is in.
        if getattr(self, "counted", False):
            self.counted = False
            with LOCK:
                STATE["active"] -= 1
                STATE["activePerPort"][self.port] -= 1

    def answer(self, status, headers=(), body=b""):
        self.leave()
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command == "GET" and body:
            try:
                self.wfile.write(body)
            except OSError:
                pass

    def handle_any(self):
        path = self.path
        port = self.port = str(self.server.server_address[1])
        if path == "/stats":
            with LOCK:
                stats = {"requests": STATE["requests"], "maxActive": STATE["maxActive"],
                         "maxActivePerPort": STATE["maxActivePerPort"],
                         "userAgents": sorted(STATE["userAgents"]), "total": STATE["total"]}
                body = json.dumps(stats).encode()
            self.answer(200, [("Content-Type", "application/json")], body)
            return
        if path == "/stop":
            self.answer(200)
            STOP.set()
            return
        with LOCK:
            STATE["total"] += 1
            STATE["requests"].setdefault(path, []).append([self.command, time.monotonic() - START])
            STATE["userAgents"].add(self.headers.get("User-Agent", ""))
            STATE["active"] += 1
            STATE["maxActive"] = max(STATE["maxActive"], STATE["active"])
            here = STATE["activePerPort"].get(port, 0) + 1
            STATE["activePerPort"][port] = here
            STATE["maxActivePerPort"][port] = max(STATE["maxActivePerPort"].get(port, 0), here)
            seen = len(STATE["requests"][path])
            self.counted = True
        try:
            self.route(path, seen)
        finally:
            self.leave()
            if STATE["total"] >= self.server.max_requests:
                STOP.set()

    def route(self, path, seen):
        parts = path.split("/")
        if len(parts) == 3 and parts[1] == "status" and parts[2].isdigit():
            self.answer(int(parts[2]), body=b"status")
        elif path == "/moved":
            self.answer(301, [("Location", "/status/200")])
        elif path == "/loop/a":
            self.answer(302, [("Location", "/loop/b")])
        elif path == "/loop/b":
            self.answer(302, [("Location", "http://%s/loop/a" % self.headers.get("Host", ""))])
        elif len(parts) == 3 and parts[1] == "chain" and parts[2].isdigit():
            left = int(parts[2])
            if left == 0:
                self.answer(200)
            else:
                self.answer(302, [("Location", "/chain/%d" % (left - 1))])
        elif path == "/no-head":
            self.answer(405 if self.command == "HEAD" else 200, body=b"body")
        elif len(parts) == 3 and parts[1] == "busy":
            if seen == 1:
                self.answer(429, [("Retry-After", "1")])
            else:
                self.answer(200)
        elif path == "/always-busy":
            self.answer(429, [("Retry-After", "1")])
        elif path == "/unavailable":
            self.answer(503, [("Retry-After", "1")])
        elif path == "/slow":
            STOP.wait(3)
            self.answer(200)
        elif len(parts) == 3 and parts[1] == "counted":
            self.answer(200)
        elif len(parts) == 3 and parts[1] == "delayed":
            time.sleep(0.5)
            self.answer(200)
        elif path == "/big-headers":
            self.answer(200, [("X-Filler-%d" % i, "x" * 1000) for i in range(100)])
        else:
            self.answer(404)

    do_GET = handle_any
    do_HEAD = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128
    allow_reuse_address = False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--ports", type=int, default=1)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--max-seconds", type=float, default=120)
    parser.add_argument("--max-requests", type=int, default=5000)
    options = parser.parse_args()

    servers = []
    for _ in range(options.ports):
        server = Server(("127.0.0.1", 0), Handler)
        server.max_requests = options.max_requests
        if options.cert:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(options.cert, options.key)
            server.socket = context.wrap_socket(server.socket, server_side=True)
        servers.append(server)
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    written = options.port_file + ".writing"
    with open(written, "w") as out:
        out.write("".join("%d\n" % s.server_address[1] for s in servers))
    os.replace(written, options.port_file)
    STOP.wait(options.max_seconds)
    for server in servers:
        server.shutdown()
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
