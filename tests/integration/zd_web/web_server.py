#!/usr/bin/env python3
"""HTTP peer of the web sending tests: uploads, redirect chains, Refresh, cookies, errors.

Each request is written to FOLDER/<n>.req (from 1): the request line, the header lines, a
blank line and the body's bytes. Prints the port it listens on, then serves until killed."""
import itertools
import os
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FOLDER = sys.argv[1]
COUNTER = itertools.count(1)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        head = "%s %s\n" % (self.command, self.path)
        head += "".join("%s: %s\n" % (k.lower(), v) for k, v in self.headers.items())
        name = os.path.join(FOLDER, "%d.req" % next(COUNTER))
        with open(name + ".tmp", "wb") as request:
            request.write(head.encode("latin-1") + b"\n" + body)
        os.rename(name + ".tmp", name)

    def answer(self, status, body=b"", headers=(), reason=None):
        self.send_response(status, reason)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length) if length else b""
        self.record(body)
        path, _, query = self.path.partition("?")
        if path == "/site/upload.php":
            self.answer(200, b"stored")
        elif path == "/site/broken.php":
            self.answer(500, b"", reason="Server Broke")
        elif path.startswith("/site/hop"):
            hops = int(path[len("/site/hop"):].split(".")[0])
            target = "final.php" if hops == 1 else "hop%d.php" % (hops - 1)
            self.answer(302, b"moved%d|" % hops, [("Location", target)])
        elif path == "/site/absolute.php":
            port = self.server.server_address[1]
            self.answer(302, b"", [("Location", "http://127.0.0.1:%d/other/final.php?x=1" % port)])
        elif path == "/site/line_feeds.php":
            # Some servers end their header lines with a line feed alone.
            self.wfile.write(b"HTTP/1.1 302 Found\nLocation: final.php\nContent-Length: 0\n\n")
        elif path == "/site/refresh.php":
            self.answer(200, b"wait|", [("Refresh", "0; url=final.php")])
        elif path == "/site/loop.php":
            self.answer(302, b"", [("Location", "loop.php")])
        elif path.endswith("final.php"):
            self.answer(200, b"final page\r\nline two\tend")
        elif path == "/site/login.php":
            self.answer(200, b"in", [("Set-Cookie", "session=abc123; Path=/")])
        elif path == "/site/whoami.php":
            self.answer(200, ("cookie=" + self.headers.get("Cookie", "")).encode())
        elif path == "/site/echo.php":
            self.answer(200, b"x" * 10000)
        else:
            self.answer(404, b"missing", reason="Not Found")

    do_GET = handle_any
    do_POST = handle_any


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
