#!/usr/bin/env python3
"""FTP peer of the upload tests: user "writer" (password "secret") may store under ROOT,
user "reader" (password "secret") may only read. Prints its port, then serves until killed."""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

logging.disable(logging.CRITICAL)
root = sys.argv[1]
authorizer = DummyAuthorizer()
authorizer.add_user("writer", "secret", root, perm="elradfmw")
authorizer.add_user("reader", "secret", root, perm="elr")


class Handler(FTPHandler):
    pass


Handler.authorizer = authorizer
Handler.auth_failed_timeout = 0
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
