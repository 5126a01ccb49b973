#!/usr/bin/python3
"""A stand-in account server for the client's account creation tests.

Built on the peer's layers (peer.py: frames, RSA) and codec (messages.py),
so what the client's account screen sends is read, and what it receives is
written, by code that is not the client's. It binds two UDP sockets on
127.0.0.1: the account server's own (main), the one the client is pointed
at, and a second (second) that the client was never told of. It only ever
sends to 127.0.0.1.

    account_server.py ACCOUNT_PK8

ACCOUNT_PK8 is the account server's private key (PKCS #8 DER RSA-2048, whose
public half the client holds in pack6.zla).

What it does by itself:
- reassembles the client's messages from their frames and decrypts each
  with ACCOUNT_PK8 (the client does not sign); a message that decrypts to a
  record is remembered as peer.py unpack decodes it (class and fields), so
  the form's fields, the e-mailed code and the keep-alive pings can be
  asked for;
- answers an RsaCreateAcctInitMsg (the form, type 44) as the create script
  says and an RsaCreateAcctRobotCheckMsg (the code, type 46) as the confirm
  script says, to the address the request came from; the other messages
  (AesPingMsg) are remembered only. An answer in the RSA layer is an
  RsaCreateAcctInitRespMsg encrypted to the client key of the last type-44
  request and signed with ACCOUNT_PK8; a code that comes before any form is
  not answered.

Commands, one a line on stdin; each answer is one line on stdout beginning
with "ok", "fail" or "timeout". The first line it writes is "ok MAIN SECOND".
    ports                       ok MAIN SECOND
    create|confirm [delay=SECONDS] MODE
                                the answer to every later form (create) or
                                code (confirm), sent SECONDS after the
                                request came (default 0). MODE is one of
          success [TEXT]        RsaCreateAcctInitRespMsg success=1 and the
                                text (default "Account created" and "Code
                                accepted"), the default of both
          refuse TEXT           RsaCreateAcctInitRespMsg success=0 and the
                                text
          nak [from=S] TEXT     a plain NakMsg (id 0, the text packed
                                uncapped) from socket S: main (the default)
                                or second
          silent                no answer
    count CLASS                 ok N: messages of the class taken
    values CLASS FIELD          ok V1 V2 ...: the field of each, in order
    last CLASS                  ok CLASS fields...: the latest
    wait CLASS N SECONDS        ok COUNT once N were taken, else timeout
                                COUNT
    forget                      forgets the messages taken so far
    quit                        ends (so does end of input, or 120 s
                                without a command)

Side channel: every datagram it takes or sends is also written as one line
"dgram DIR SOCK PORT WHAT" (DIR in or out, SOCK main or second, PORT the
client's), WHAT being "rsa CLASS fields" or "plain CLASS fields" as peer.py
unpack decodes the record, "rsa undecodable ..." for a message that does not
decrypt, or "fragment" for a frame that completes none.
"""

import heapq
import select
import socket
import sys
import time

import messages
from game_server import record_text, serve, split_options
from peer import LOOPBACK, Reassembly, cut_frames, parse_frame, record_ok, rsa_decode, rsa_encode
from peer import tohex

# One frame carries any answer.
FRAGMENT = 65000
SOCKETS = ("main", "second")
DEFAULT_TEXTS = {"create": "Account created", "confirm": "Code accepted"}
# Which script answers which request.
STEP_OF = {"RsaCreateAcctInitMsg": "create", "RsaCreateAcctRobotCheckMsg": "confirm"}


def plain_record(cls, values):
    return messages.record(cls, messages.pack(cls, values).bytes_with(None))


def client_key_der(rec):
    """The DER of a type-10 public key record (a u32 length, the DER)."""
    n = int.from_bytes(rec.payload[:4], "big")
    return rec.payload[4:4 + n]


class AccountServer:
    def __init__(self, account_der):
        self.account_der = account_der
        self.socks = {}
        for s in SOCKETS:
            sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            sock.bind((LOOPBACK, 0))
            self.socks[s] = sock
        # Each step's answer: mode, text, sending socket, delay in seconds.
        self.answers = {step: ("success", DEFAULT_TEXTS[step], "main", 0.0)
                        for step in STEP_OF.values()}
        self.client_der = None
        self.handled = []
        self.reassembly = Reassembly()
        self.frame_number = 0
        # (due, order, action): answers held back by a delay.
        self.tasks = []
        self.order = 0
        self.out = sys.stdout

    def write(self, line):
        self.out.write(line + "\n")
        self.out.flush()

    def port_of(self, s):
        return self.socks[s].getsockname()[1]

    # ---- sending

    def send(self, s, port, message, what):
        self.frame_number = (self.frame_number + 1) & 0xFFFF
        for frame in cut_frames(message, FRAGMENT, self.frame_number):
            self.socks[s].sendto(frame, (LOOPBACK, port))
        self.write("dgram out %s %d %s" % (s, port, what))

    def answer(self, step, port):
        mode, text, s, _ = self.answers[step]
        if mode == "nak":
            record = plain_record("NakMsg", {"text": text})
            self.send(s, port, record, "plain " + record_text(record))
            return
        record = plain_record("RsaCreateAcctInitRespMsg",
                              {"success": mode == "success", "text": text})
        self.send("main", port, rsa_encode(self.client_der, record, self.account_der),
                  "rsa " + record_text(record))

    # ---- receiving

    def receive(self, s):
        try:
            data, (_, port) = self.socks[s].recvfrom(70000)
        except OSError:
            return
        frame = parse_frame(data)
        if frame is None:
            self.write("dgram in %s %d bad %s" % (s, port, tohex(data)))
            return
        message = self.reassembly.add(s, port, frame)
        if message is None:
            self.write("dgram in %s %d fragment" % (s, port))
            return
        if record_ok(message):
            # Nothing the client sends here travels plain: logged only.
            self.write("dgram in %s %d plain %s" % (s, port, record_text(message)))
            return
        record, failure = rsa_decode(self.account_der, None, message)
        if record is None:
            self.write("dgram in %s %d rsa undecodable %d %s" % (s, port, failure, tohex(message)))
            return
        self.write("dgram in %s %d rsa %s" % (s, port, record_text(record)))
        try:
            cls, values = messages.decode(record)
        except messages.Undecodable:
            return
        self.handled.append((cls, values, messages.decode_text(record)))
        self.take(cls, values, port)

    def take(self, cls, values, port):
        if cls == "RsaCreateAcctInitMsg":
            self.client_der = client_key_der(values["clientKey"])
        step = STEP_OF.get(cls)
        if step is None or self.client_der is None:
            return
        mode, _, _, delay = self.answers[step]
        if mode == "silent":
            return
        if delay <= 0:
            self.answer(step, port)
            return
        self.order += 1
        heapq.heappush(self.tasks, (time.monotonic() + delay, self.order,
                                    lambda: self.answer(step, port)))

    # ---- the loop

    def pump(self, extra_fds, until):
        """Handles datagrams and delayed answers until one of extra_fds is
        readable (returned) or the time until has come (an empty list)."""
        while True:
            now = time.monotonic()
            wake = min([until] + ([self.tasks[0][0]] if self.tasks else []))
            ready, _, _ = select.select(list(self.socks.values()) + extra_fds, [], [],
                                        max(0.0, wake - now))
            for s, sock in self.socks.items():
                if sock in ready:
                    self.receive(s)
            now = time.monotonic()
            while self.tasks and self.tasks[0][0] <= now:
                heapq.heappop(self.tasks)[2]()
            got = [fd for fd in extra_fds if fd in ready]
            if got or time.monotonic() >= until:
                return got

    # ---- commands

    def handled_of(self, cls):
        return [h for h in self.handled if h[0] == cls]

    def cmd_ports(self):
        return "ok %d %d" % (self.port_of("main"), self.port_of("second"))

    def script(self, step, rest):
        opts, words, text = split_options(rest, ("delay",), positional=1)
        mode = words[0] if words else ""
        delay = float(opts.get("delay", 0))
        if mode == "success":
            self.answers[step] = ("success", text or DEFAULT_TEXTS[step], "main", delay)
        elif mode == "refuse" and text:
            self.answers[step] = ("refuse", text, "main", delay)
        elif mode == "nak" and text:
            where, _, nak_text = split_options(text, ("from",), positional=0)
            s = where.get("from") or "main"
            if s not in SOCKETS:
                return "fail no socket " + s
            self.answers[step] = ("nak", nak_text, s, delay)
        elif mode == "silent" and not text:
            self.answers[step] = ("silent", "", "main", delay)
        else:
            return "fail mode"
        return "ok"

    def cmd_create(self, rest):
        return self.script("create", rest)

    def cmd_confirm(self, rest):
        return self.script("confirm", rest)

    def cmd_count(self, cls):
        return "ok %d" % len(self.handled_of(cls))

    def cmd_values(self, cls, field):
        got = [h[1].get(field) for h in self.handled_of(cls)]
        return " ".join(["ok"] + [messages.format_value(v) for v in got if v is not None])

    def cmd_last(self, cls):
        got = self.handled_of(cls)
        return "ok " + got[-1][2] if got else "fail none"

    def cmd_wait(self, cls, n, seconds):
        until = time.monotonic() + float(seconds)
        while len(self.handled_of(cls)) < int(n) and time.monotonic() < until:
            self.pump([], min(until, time.monotonic() + 0.05))
        count = len(self.handled_of(cls))
        return ("ok %d" if count >= int(n) else "timeout %d") % count

    def cmd_forget(self):
        self.handled = []
        return "ok"


# Commands whose arguments are the rest of the line, not words.
WHOLE_LINE = {"create", "confirm"}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: account_server.py ACCOUNT_PK8")
    try:
        with open(sys.argv[1], "rb") as f:
            server = AccountServer(f.read())
    except OSError as e:
        sys.exit("account_server: %s" % e)
    serve(server, WHOLE_LINE)


if __name__ == "__main__":
    main()
