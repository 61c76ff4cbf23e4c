"""A mail server on loopback for the mail tests.

Prints "port N" once it listens on 127.0.0.1, then serves until it is terminated. For the
N-th connection it writes what the client sent, byte for byte, to conn-N.raw and each
message it accepted to msg-N.eml in the folder named by its argument. Any login is
accepted; a recipient whose address holds "refuse" is refused with 550.
"""
import asyncio
import itertools
import os
import sys

from aiosmtpd.smtp import SMTP, AuthResult

folder = sys.argv[1]
numbers = itertools.count(1)


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "refuse" in address:
            return "550 5.1.1 No such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with open(os.path.join(folder, f"msg-{server.number}.eml"), "wb") as out:
            out.write(envelope.original_content)
        return "250 Message accepted"


class RecordingSMTP(SMTP):
    def connection_made(self, transport):
        self.number = next(numbers)
        super().connection_made(transport)

    def data_received(self, data):
        with open(os.path.join(folder, f"conn-{self.number}.raw"), "ab") as out:
            out.write(data)
        super().data_received(data)


def accept_any_login(server, session, envelope, mechanism, auth_data):
    return AuthResult(success=True)


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: RecordingSMTP(Handler(), hostname="mail.test", auth_require_tls=False,
                              authenticator=accept_any_login),
        "127.0.0.1", 0)
    print("port", server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


asyncio.run(main())
