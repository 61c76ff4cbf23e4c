"""A loopback port the server a script becomes takes over without a window for anyone else.

The port stays bound (SO_REUSEADDR, not listening) in a descriptor the server inherits: no other
program is handed it for a port of its own, while the server, which binds its listening socket
with SO_REUSEADDR too, may still listen on it."""
import socket


def reserve_loopback_port():
    probe = socket.socket()
    probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    probe.bind(("127.0.0.1", 0))
    probe.set_inheritable(True)
    return probe, probe.getsockname()[1]
