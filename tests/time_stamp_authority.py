#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A time-stamp authority for the signing checks, on 127.0.0.1: answers each
RFC 3161 request POSTed to it with openssl's reply, signed with CERT and KEY
(a certificate for time stamping, made for the check). Writes the URL it
serves in URL_FILE once it listens, and serves until it is stopped.

    time_stamp_authority.py CERT KEY URL_FILE
"""

import subprocess
import sys
import tempfile
from http.server import BaseHTTPRequestHandler, HTTPServer
from pathlib import Path

CONFIG = """[ tsa ]
default_tsa = check
[ check ]
serial = {folder}/serial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
"""


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cert, key, url_file = sys.argv[1:]
    with tempfile.TemporaryDirectory() as temporary:
        folder = Path(temporary)
        (folder / "serial").write_text("01\n")
        (folder / "config").write_text(CONFIG.format(folder=folder))

        class Handler(BaseHTTPRequestHandler):
            def do_POST(self):
                query = folder / "query"
                query.write_bytes(self.rfile.read(int(self.headers["Content-Length"])))
                reply = subprocess.run(
                    ["openssl", "ts", "-reply", "-config", str(folder / "config"),
                     "-queryfile", str(query), "-signer", cert, "-inkey", key, "-out", "-"],
                    capture_output=True)
                if reply.returncode != 0:
                    self.send_error(500, reply.stderr.decode(errors="replace"))
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply.stdout)))
                self.end_headers()
                self.wfile.write(reply.stdout)

            def log_message(self, *_):
                pass

        server = HTTPServer(("127.0.0.1", 0), Handler)
        Path(url_file).write_text(f"http://127.0.0.1:{server.server_port}/\n")
        server.serve_forever()


if __name__ == "__main__":
    main()
