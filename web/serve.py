#!/usr/bin/python3
"""Serves the browser edition on loopback.

serve.py ROOT [--port N] [--report-dir DIR]

Files of ROOT are served with their types (application/wasm for the program);
a request that accepts gzip gets FILE.gz, when there is one, as FILE with
Content-Encoding: gzip. Every answer may be read by any origin (the content
server and the page may live on different ports). With --report-dir the page's
reports are kept there: POST /__report/log appends to log.txt, POST
/__report/file?name=N writes N (a bare name), POST /__report/end writes
end.json. Prints "serving http://127.0.0.1:PORT/" once it listens.
"""
import argparse
import os
import sys
import urllib.parse
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer


class Handler(SimpleHTTPRequestHandler):
    report_dir = None
    extensions_map = dict(SimpleHTTPRequestHandler.extensions_map, **{
        ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
        ".script": "text/plain; charset=utf-8"})

    def log_message(self, fmt, *args):
        pass

    def end_headers(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if accepts and os.path.isfile(path + ".gz"):
            with open(path + ".gz", "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return None
        return super().send_head()

    def do_POST(self):
        url = urllib.parse.urlparse(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if not self.report_dir or not url.path.startswith("/__report/"):
            self.send_error(404)
            return
        what = url.path[len("/__report/"):]
        if what == "log":
            with open(os.path.join(self.report_dir, "log.txt"), "ab") as f:
                f.write(body)
        elif what == "file":
            name = os.path.basename(urllib.parse.parse_qs(url.query).get("name", [""])[0])
            if not name or name.startswith("."):
                self.send_error(400)
                return
            with open(os.path.join(self.report_dir, name), "wb") as f:
                f.write(body)
        elif what == "end":
            with open(os.path.join(self.report_dir, "end.json"), "wb") as f:
                f.write(body)
        else:
            self.send_error(404)
            return
        self.send_response(204)
        self.end_headers()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--report-dir")
    args = parser.parse_args()
    if args.report_dir:
        os.makedirs(args.report_dir, exist_ok=True)
        Handler.report_dir = os.path.abspath(args.report_dir)
    os.chdir(args.root)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    print("serving http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
