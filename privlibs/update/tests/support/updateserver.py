"""A loopback HTTP server for the update check's tests.

    updateserver.py PORTFILE LOGFILE

Listens on 127.0.0.1 at a port that the system chooses, writes the port
number to PORTFILE once it listens, appends the path and query of every
request to LOGFILE (one line each), and answers by the first segment of the
path, so that a test picks the server's behaviour with its base address
("http://127.0.0.1:PORT/sample").
"""
import http.server
import os
import sys
import time

SAMPLE = b"latestversion=6.2.0\ninfo=a=b\ninfo=second\n"
HTML = (b"<html><head><meta http-equiv=\"refresh\" content=\"0;url=http://portal.example/\">"
        b"<title>Sign in</title></head><body>Please sign in to use this network.</body></html>")
LINE = b"info=" + b"x" * 59 + b"\n"  # 65 bytes

# mode: (status, body, send the length)
ANSWERS = {
    "sample": (200, SAMPLE, True),
    "sample-nolength": (200, SAMPLE, False),
    "crlf": (200, b"\r\nlatestversion=6.2.0\r\n\r\npage=http://downloads.example/get?a=1&b=2\r\n"
                  b"LatestVersion=9\r\ninfo=one\r\n", True),
    "current": (200, b"latestversion=6.1.0\n", True),
    "two": (200, b"ab", True),
    "empty": (200, b"", True),
    "missing": (404, b"latestversion=6.2.0\n", True),
    "html": (200, HTML, True),
    "page": (200, b"latestversion=6.2.0\npage=http://downloads.example/get\n", True),
    "javascript": (200, b"latestversion=6.2.0\npage=javascript:alert(1)\n", True),
    "upgrade": (200, b"latestversion=6.1.0\nupgrade=XkhlbGxv\n", True),
    # The largest answer that is read, and one byte more.
    "limit": (200, LINE * 1008 + b"x" * 16, True),
    "overlimit": (200, LINE * 1008 + b"x" * 17, False),
}
SLOW_SECONDS = 4


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def do_GET(self):
        with open(self.server.log_path, "a", encoding="utf-8") as log:
            log.write(self.path + "\n")
        mode = self.path.lstrip("/").split("/", 1)[0].split("?", 1)[0]
        if mode == "slow":
            # A good answer, but only long after the client's time limit.
            time.sleep(SLOW_SECONDS)
            mode = "sample"
        if mode == "trickle":
            # Headers and the start of an answer, then a stall.
            self.send_response(200)
            self.end_headers()
            self.wfile.write(b"latestversion=6.2.0\n")
            self.wfile.flush()
            time.sleep(SLOW_SECONDS)
            self.wfile.write(b"info=late\n")
            return
        status, body, length = ANSWERS.get(mode, (404, b"unknown mode", True))
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gave up waiting closed its end; nothing to report.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


def main():
    port_path, log_path = sys.argv[1], sys.argv[2]
    server = Server(("127.0.0.1", 0), Handler)
    server.log_path = log_path
    open(log_path, "w").close()
    written = port_path + ".part"
    with open(written, "w") as port_file:
        port_file.write(str(server.server_address[1]))
    os.replace(written, port_path)
    server.serve_forever()


if __name__ == "__main__":
    main()
