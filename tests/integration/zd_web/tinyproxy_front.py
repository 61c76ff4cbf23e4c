#!/usr/bin/env python3
"""HTTP proxy of the web tests: tinyproxy on loopback asking Basic authorisation (user "px",
password "ppw"). usage: tinyproxy_front.py FOLDER
Prints the port, then becomes tinyproxy (so ending it ends tinyproxy)."""
import os
import sys

from reserved_port import reserve_loopback_port

folder = sys.argv[1]
# Held until the server a moment from now listens on it, and for its life after that.
reservation, port = reserve_loopback_port()

conf = os.path.join(folder, "tinyproxy.conf")
with open(conf, "w") as out:
    out.write("""Port %d
Listen 127.0.0.1
Timeout 30
MaxClients 8
Allow 127.0.0.1
BasicAuth px ppw
LogLevel Critical
LogFile "%s/tinyproxy.log"
""" % (port, folder))
if os.getuid() == 0:
    with open(conf, "a") as out:
        out.write("User nobody\nGroup nogroup\n")
print(port, flush=True)
# The reader of the port stops listening: nothing more may go to that pipe.
quiet = os.open(os.devnull, os.O_WRONLY)
os.dup2(quiet, 1)
os.execv("/usr/bin/tinyproxy", ["tinyproxy", "-d", "-c", conf])
