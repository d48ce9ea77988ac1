#!/usr/bin/python3
"""A real SMTP server for the mail tests: aiosmtpd on 127.0.0.1, a free port.

Usage: smtp_server.py OUTDIR [--auth USER:PASSWORD] [--tls CERT KEY] [--require-tls]
Prints "PORT <n>" once listening; each accepted message is written to
OUTDIR/<n>.eml with the envelope in OUTDIR/<n>.env (sender, then recipients).
Ends on SIGTERM.
"""
import asyncio
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Handler:
    def __init__(self, outdir):
        self.outdir = outdir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.outdir, str(self.count))
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".env", "w") as f:
            f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
            f.write("auth=%s\n" % ("yes" if session.authenticated else "no"))
            f.write("tls=%s\n" % ("yes" if session.ssl else "no"))
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 Message accepted for delivery"


def main():
    args = sys.argv[1:]
    outdir = args.pop(0)
    user = password = None
    context = None
    require_tls = False
    while args:
        a = args.pop(0)
        if a == "--auth":
            user, password = args.pop(0).split(":", 1)
        elif a == "--tls":
            cert, key = args.pop(0), args.pop(0)
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(cert, key)
        elif a == "--require-tls":
            require_tls = True

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (user is not None and auth_data.login == user.encode()
              and auth_data.password == password.encode())
        return AuthResult(success=ok, handled=False)

    handler = Handler(outdir)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    def factory():
        return SMTP(handler, hostname="mail.test", tls_context=context,
                    require_starttls=require_tls,
                    authenticator=authenticator if user is not None else None,
                    auth_require_tls=context is not None, loop=loop)

    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    port = server.sockets[0].getsockname()[1]
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    print("PORT %d" % port, flush=True)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
