#!/usr/bin/env python3
"""HTTPS front of the web tests: nginx with a certificate of a test CA made here, Basic
authorisation (user "dev", password "pw") on /site/, passing requests on to UPSTREAM_PORT.

usage: nginx_front.py FOLDER UPSTREAM_PORT
Writes FOLDER/ca.pem, prints the port, then becomes nginx (so ending it ends nginx)."""
import os
import subprocess
import sys

from reserved_port import reserve_loopback_port

folder, upstream = sys.argv[1], sys.argv[2]


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True, cwd=folder)


openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA",
        "-keyout", "ca.key", "-out", "ca.pem")
openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
        "server.key", "-out", "server.csr")
with open(os.path.join(folder, "san.ext"), "w") as ext:
    ext.write("subjectAltName=IP:127.0.0.1\n")
openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-days", "2", "-extfile", "san.ext", "-out", "server.pem")
with open(os.path.join(folder, "htpasswd"), "w") as users:
    users.write("dev:{PLAIN}pw\n")

# Held until the server a moment from now listens on it, and for its life after that.
reservation, port = reserve_loopback_port()

with open(os.path.join(folder, "nginx.conf"), "w") as conf:
    conf.write("""
daemon off;
master_process off;
pid %(f)s/nginx.pid;
error_log %(f)s/error.log;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path %(f)s/body;
    proxy_temp_path %(f)s/proxy;
    fastcgi_temp_path %(f)s/fastcgi;
    uwsgi_temp_path %(f)s/uwsgi;
    scgi_temp_path %(f)s/scgi;
    server {
        listen 127.0.0.1:%(port)d ssl;
        ssl_certificate %(f)s/server.pem;
        ssl_certificate_key %(f)s/server.key;
        location /site/ {
            auth_basic "reports";
            auth_basic_user_file %(f)s/htpasswd;
            proxy_pass http://127.0.0.1:%(up)s;
            proxy_set_header Authorization "";
        }
    }
}
""" % {"f": folder, "port": port, "up": upstream})

print(port, flush=True)
# The reader of the port stops listening: nothing more may go to that pipe.
quiet = os.open(os.devnull, os.O_WRONLY)
os.dup2(quiet, 1)
os.execv("/usr/sbin/nginx", ["nginx", "-e", os.path.join(folder, "error.log"), "-p", folder,
                             "-c", os.path.join(folder, "nginx.conf")])
