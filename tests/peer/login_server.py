#!/usr/bin/python3
"""A stand-in login server for the client's login and character-selection
tests.

Built on the peer's layers (peer.py: frames, AES, RSA) and codec
(messages.py), and on the stand-in game server (game_server.py), whose two
game sockets run in the same process with the same session key: a client
that the login server hands over finds its game server there. It binds
four UDP sockets on 127.0.0.1: the init socket (the login server's
published port), the session socket (the per-session port its
acknowledgement names) and the first and second game server (1 and 2); on
first use a fifth (stranger), sending from a port the client was never
told of. It only ever sends to 127.0.0.1.

    login_server.py LOGIN_PK8 CONTENT_DIR [SEED]

LOGIN_PK8 is the login server's private key (PKCS #8 DER RSA-2048, whose
public half the client holds in pack4.zla); CONTENT_DIR the content folder
whose digest the client must present (content_digest.py) and whose
records/NAME.51.rec files are the characters of the login response. SEED
(default 1) seeds the session keys, the connection pairs, the garbage
bytes and the game role's simulated impairments, so a run repeats.

What it does by itself:
- init socket: a client datagram in the RSA layer is decrypted with
  LOGIN_PK8 (the client does not sign). An RsaLoginInitMsg of version
  2.6.7 whose content digest matches CONTENT_DIR is answered with an
  RsaLoginAckMsg: a fresh session key (type-11 record), the session
  socket's port, a text and a number, encrypted to the client's key from
  its type-10 record and signed with LOGIN_PK8. Another version gets a
  plain NakMsg "Client version is invalid, try re-downloading", another
  digest "Versions mismatch, please re-download your client". Every init
  is remembered, also while the answer is silent. A plain InitLoadMsg
  (the initial screen's report) is remembered and not answered;
- session socket: a plain AesReadyForInitMsg carrying the text and number
  of one of its acknowledgements makes that acknowledgement's key the
  session key and is answered by a plain AesReadyForInitMsg (type 134)
  with the same pair; a ready with a pair it never gave is not answered.
  AES with the session key: AesLoginInfoMsg or AesSteamLoginMsg is
  answered with the scripted AesLoginRespMsg (by default version 2.6.7,
  success, "Welcome", "Emberquill test realm" and the character ann);
  AesStartMsg by a numbered AesHandoverMsg to the first game server
  (127.0.0.1, its port, map 28, stamp 1.0), resent from the session socket
  until the client's AckIdMsg with its id arrives on any socket;
  AesLogoutMsg by an AckMsg; AesForceLogoutMsg, AesDeleteCharRequestMsg
  and AesChangePasswordMsg by an AckMsg; AesCreateCharacterMsg by an
  AckMsg and then the scripted AesLoginRespMsg with "Character created"
  as its first text and the new character last in its list, which later
  logins show too: an owner record that the record kit's tool (tool PATH)
  writes from the request's name, gender and four looks (the tool takes
  no stats; without a tool, or when it refuses, a plain NakMsg says why);
  AesPingMsg and the others are remembered only;
- a message on a layer it does not travel on (a plain login, an AES
  ready, an init that is no RSA block) is written to the side channel and
  otherwise ignored: neither answered nor remembered; an AckIdMsg is taken
  on any socket and layer;
- game sockets 1 and 2 (and the stranger, 3) are game_server.py's: its
  acknowledgements, its answer to a ready with a numbered AesGameInitMsg,
  its resends, all under the current session key;
- sends to the client's last address on the sending socket (the source
  port of the last whole message it took there), else to the last address
  any socket saw; an answer to an init goes to the port the init came from.

Commands, one a line on stdin; each answer is one line on stdout beginning
with "ok", "fail" or "timeout". The first line it writes is
"ok INIT SESSION GAME1 GAME2". S names a socket: init, session, 1, 2 or
stranger (also 3; opened on first use). Senders default to the session
socket, except the game role's handover and garbage, which default to 1 as
in game_server.py. A query without from= (or with from=any) looks at every
socket.
    ports                       ok INIT SESSION GAME1 GAME2 [STRANGER]
    key                         ok HEX: the current session key (that of
                                the last acknowledgement, or of the one
                                whose pair the last ready carried); fail
                                before the first acknowledgement
    init ack|silent             answer an init as above (the default) or
                                not at all
    init refuse [from=S] TEXT   answer every later init with a plain
                                NakMsg carrying the rest of the line
                                (packed uncapped), from S (default init)
    init garbage [from=S]       answer every later init with one framed
                                datagram of seeded random bytes that is no
                                RSA block and no record
    init FILE|- [fields...]     game_server.py's: the game init's record
    delay ack|ready|response|create SECONDS
                                wait that long before that answer (the
                                answer to an init, to a ready, to a login,
                                to a character creation)
    ready ok|silent|type N      the ready reply: type 134 (the default),
                                none, or a plain record of type N (the
                                class's empty fields, or no payload when no
                                class has the type)
    response [success=0|1] [text="..."] [info="..."] [version=A.B.C] NAME...
                                the AesLoginRespMsg of the next logins: the
                                first text, the second text, the server
                                version, and the characters, each a record
                                file stem of CONTENT_DIR/records (repeats
                                allowed; none: no characters); what it does
                                not name takes its default
    start handover [MAP STAMP] | refuse TEXT | silent
                                the answer to AesStartMsg: the numbered
                                hand-over to game server 1 (map and stamp
                                default 28 1.0), a plain NakMsg, or none
    logout ack|logout|silent    the answer to AesLogoutMsg: an AckMsg, an
                                AesLogoutMsg (both AES), or none
    create ack|refuse TEXT|silent|logout|type CLASS
                                the answer to AesCreateCharacterMsg: the
                                acknowledgement and the refreshed list
                                above, a plain NakMsg, none, an AES
                                AesLogoutMsg, or an AES message of the
                                class with its empty fields
    forcelogout ack|refuse TEXT
    delete ack|refuse TEXT
    password ack|refuse TEXT    the answer to AesForceLogoutMsg,
                                AesDeleteCharRequestMsg,
                                AesChangePasswordMsg: an AES AckMsg or a
                                plain NakMsg
    send [from=S] [plain] [once] CLASS fields...
                                as game_server.py (numbered unless once or
                                the class has no id: ok ID or ok -); the
                                characters of an AesLoginRespMsg may be
                                given as record stems, characters=ann,bram
    nak [from=S] TEXT           a plain NakMsg now
    count CLASS [from=S]        ok N: messages of the class taken
    values CLASS FIELD [from=S] ok V1 V2 ...
    ids CLASS [from=S]          values CLASS id
    last CLASS [from=S]         ok CLASS fields...: the latest
    wait CLASS N SECONDS [from=S]
                                ok COUNT once N were taken, else timeout
                                COUNT
    pending [from=S]            ok ID ...: numbered messages still resent
    forget                      forgets the messages taken so far
    quit                        ends (so does end of input, or 120 s
                                without a command)
and game_server.py's client, stranger, handover, garbage, lossy, acks,
silent, init FILE and resend, and its creatures (tool, add, walk, run,
remove, swing, charge, cast, echo, pings, and its answers to the client's own
steps and who-is requests on the game sockets), unchanged (their from= and
TO also take the names above; the impairments act on every socket).

Side channel, as game_server.py's: every datagram taken or sent is also
written as one line "dgram DIR SOCK PORT FRAME WHAT", SOCK one of init,
session, 1, 2, stranger. WHAT of an RSA datagram is "rsa CLASS fields"
when it decrypts to a message, else "rsa undecodable ..."; a plain one on
the init socket "plain CLASS fields"; the rest as in game_server.py.
"""

import heapq
import os
import struct
import subprocess
import sys
import tempfile
import time

import content_digest
import messages
from game_server import FRAGMENT, GameServer, describe, read_record_file, record_text
from game_server import WHOLE_LINE as GAME_WHOLE_LINE
from game_server import serve, split_options
from peer import LOOPBACK, aes_decode, cut_frames
from peer import record_ok, rsa_decode, rsa_encode, tohex

CLIENT_VERSION = (2, 6, 7)
BAD_VERSION_TEXT = "Client version is invalid, try re-downloading"
BAD_CONTENT_TEXT = "Versions mismatch, please re-download your client"
DEFAULT_RESPONSE = {"version": (2, 6, 7), "success": True, "text": "Welcome",
                    "info": "Emberquill test realm", "names": ["ann"]}
# Where the start hand-over sends the player by default: a map the game
# sessions' tests use too.
DEFAULT_START = ("handover", 28, 1.0)
# The first text of the list sent after a character was made.
CREATED_TEXT = "Character created"
# The pair the game role's first ready returns; the game role does not check it.
GAME_INIT_TEXT, GAME_INIT_NUMBER = "enter world", 1
# Plain sockets the login role adds to the game role's numbered ones.
LOGIN_SOCKETS = ("init", "session")
SOCKET_NAMES = {"init": "init", "session": "session", "1": 1, "2": 2, "3": 3, "stranger": 3}
# The messages a login-role socket takes on a layer other than AES; on the
# session socket every other message travels in AES, on the init socket none.
PLAIN_OR_RSA = {
    ("init", "rsa"): {"RsaLoginInitMsg"},
    ("init", "plain"): {"InitLoadMsg"},
    ("session", "plain"): {"AesReadyForInitMsg"},
}
GARBAGE_BYTES = 100


def sock_label(s):
    return "stranger" if s == 3 else str(s)


def takes(s, layer, cls):
    """Whether the login role takes the message on that socket and layer;
    any other is only written to the side channel. An acknowledgement counts
    wherever it arrives."""
    if cls == "AckIdMsg":
        return True
    if (s, layer) == ("session", "aes"):
        return cls not in PLAIN_OR_RSA[("session", "plain")]
    return cls in PLAIN_OR_RSA.get((s, layer), ())


def plain_record(cls, values):
    return messages.record(cls, messages.pack(cls, values).bytes_with(None))


def words_of(text):
    """Words separated by spaces; a quoted part ("..." with backslash
    escapes) stays whole inside its word."""
    out, word, quoted, i = [], "", False, 0
    while i < len(text):
        c = text[i]
        if quoted and c == "\\" and i + 1 < len(text):
            word += text[i:i + 2]
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        if c == " " and not quoted:
            if word:
                out.append(word)
            word = ""
        else:
            word += c
        i += 1
    if word:
        out.append(word)
    return out


class LoginServer(GameServer):
    def __init__(self, login_der, content_dir, seed):
        # The game role needs a key before the first login; nothing decrypts
        # with this one.
        super().__init__(bytes(32), seed)
        self.login_der = login_der
        self.records_dir = os.path.join(content_dir, "records")
        self.digest = content_digest.content_digest(content_dir)
        for s in LOGIN_SOCKETS:
            self.open_socket(s)
            self.next_id[s] = 1
        self.client_ports = {}
        # (due, order, action) answers held back by a delay.
        self.tasks = []
        self.acked_key = None
        # Every acknowledgement's pair and key: a client may act on any of
        # them when it sent its init more than once.
        self.sessions = {}
        self.handover_ids = set()
        self.init_answer = ("ack",)
        self.delays = {"ack": 0.0, "ready": 0.0, "response": 0.0, "create": 0.0}
        self.ready_answer = ("ok",)
        self.response = self.make_response({})
        self.start_answer = DEFAULT_START
        self.logout_answer = ("ack",)
        self.create_answer = ("ack",)
        self.request_answers = {"AesForceLogoutMsg": ("ack",), "AesDeleteCharRequestMsg": ("ack",),
                                "AesChangePasswordMsg": ("ack",)}

    # ---- sockets and the side channel

    def log(self, direction, s, port, frame, what):
        self.write("dgram %s %s %d %s %s" % (direction, sock_label(s), port, frame, what))

    def ports_text(self):
        order = ["init", "session", 1, 2] + ([3] if 3 in self.socks else [])
        return " ".join(str(self.port_of(s)) for s in order)

    def sock_arg(self, opts, default=1):
        """The socket a sender's from= names, opening the stranger on first use."""
        word = opts.get("from") or str(default)
        if word not in SOCKET_NAMES:
            raise ValueError("no socket " + word)
        s = SOCKET_NAMES[word]
        if s not in self.socks:
            self.open_socket(s)
        return s

    @staticmethod
    def filter_arg(opts):
        """The socket a query's from= names; None for every socket."""
        for w in opts:
            if w.startswith("from="):
                word = w[5:]
                if word == "any":
                    return None
                if word not in SOCKET_NAMES:
                    raise ValueError("no socket " + word)
                return SOCKET_NAMES[word]
        return None

    # ---- sending

    def destination(self, s):
        """Each socket answers the client's address it last heard from."""
        return self.client_ports.get(s, self.client_port)

    def send_framed_to(self, s, port, message, what):
        number = self.take_frame_number()
        frames = cut_frames(message, FRAGMENT, number)
        for index, frame in enumerate(frames):
            self.emit(s, frame, "%d:%d/%d" % (number, index, len(frames)), what, port)

    def send_plain_to(self, s, port, cls, values):
        record = plain_record(cls, values)
        self.send_framed_to(s, port, record, "plain " + record_text(record))

    def later(self, seconds, action):
        if seconds <= 0:
            action()
            return
        self.order += 1
        heapq.heappush(self.tasks, (time.monotonic() + seconds, self.order, action))

    def next_due(self):
        dues = [d for d in (super().next_due(), self.tasks[0][0] if self.tasks else None)
                if d is not None]
        return min(dues) if dues else None

    def run_timers(self):
        super().run_timers()
        now = time.monotonic()
        while self.tasks and self.tasks[0][0] <= now:
            heapq.heappop(self.tasks)[2]()

    # ---- receiving

    def handle_datagram(self, s, port, data):
        if s not in LOGIN_SOCKETS:
            super().handle_datagram(s, port, data)
            return
        frame, message = self.read_frame(s, port, data)
        if message is None:
            return
        self.client_port = self.client_ports[s] = port
        if s == "init":
            layer, cls, values, text = self.describe_init(message)
        else:
            layer, cls, values, text = describe(self.key, message)
        self.log("in", s, port, self.frame_text(frame), text)
        if cls is None:
            return
        if takes(s, layer, cls):
            self.handled.append((s, cls, values, text[len(layer) + 1:]))
            self.take(s, port, cls, values)

    def describe_init(self, message):
        """(layer, class, values, text) of a whole message on the init
        socket: a record as it is, else the AES layer under the session key
        (an acknowledgement sent there), else the RSA layer under LOGIN_PK8."""
        if record_ok(message):
            return self.describe_record("plain", message)
        record = aes_decode(self.key, message)
        if record is not None:
            return self.describe_record("aes", record)
        record, failure = rsa_decode(self.login_der, None, message)
        if record is None:
            return "rsa", None, None, "rsa undecodable %d %s" % (failure, tohex(message))
        return self.describe_record("rsa", record)

    @staticmethod
    def describe_record(layer, record):
        try:
            cls, values = messages.decode(record)
        except messages.Undecodable as e:
            return layer, None, None, "%s undecodable %s %s" % (layer, e, tohex(record))
        return layer, cls, values, layer + " " + messages.decode_text(record)

    def handle_message(self, s, port, layer, cls, values, text):
        self.client_ports[s] = port
        if cls == "AckIdMsg":
            self.ack_handover(values["ackedId"])
        super().handle_message(s, port, layer, cls, values, text)

    def ack_handover(self, acked):
        if acked in self.handover_ids:
            self.handover_ids.discard(acked)
            self.resends.pop(("session", acked), None)

    def take(self, s, port, cls, values):
        """Answers a message the login role took."""
        if cls == "AckIdMsg":
            self.resends.pop((s, values["ackedId"]), None)
            self.ack_handover(values["ackedId"])
        elif cls == "RsaLoginInitMsg":
            answer = self.init_answer
            if answer[0] != "silent":
                self.later(self.delays["ack"], lambda: self.answer_init(answer, port, values))
        elif cls == "AesReadyForInitMsg":
            key = self.sessions.get((values["initText"], values["initNumber"]))
            if key is not None:
                self.key = key
                answer = self.ready_answer
                self.later(self.delays["ready"], lambda: self.answer_ready(answer, values))
        elif cls in ("AesLoginInfoMsg", "AesSteamLoginMsg"):
            response = dict(self.response)
            self.later(self.delays["response"],
                       lambda: self.send_message("session", "AesLoginRespMsg", response))
        elif cls == "AesStartMsg":
            self.answer_start()
        elif cls == "AesCreateCharacterMsg":
            self.take_creation(values)
        elif cls == "AesLogoutMsg":
            if self.logout_answer[0] == "ack":
                self.send_message("session", "AckMsg", {})
            elif self.logout_answer[0] == "logout":
                self.send_message("session", "AesLogoutMsg", {})
        elif cls in self.request_answers:
            answer = self.request_answers[cls]
            if answer[0] == "ack":
                self.send_message("session", "AckMsg", {})
            else:
                self.send_message("session", "NakMsg", {"text": answer[1]}, plain=True,
                                  numbered=False)

    def take_creation(self, values):
        """Answers a character creation as scripted; the new character's
        record is made at once, and a delay counts from the request's
        arrival, however long the record tool took on a loaded machine."""
        arrived = time.monotonic()
        answer = self.create_answer
        if answer[0] == "ack":
            try:
                made = self.created_record(values)
            except ValueError as e:
                answer = ("refuse", "Character not made: %s" % e)
            else:
                answer = ("made", made)
        left = self.delays["create"] - (time.monotonic() - arrived)
        self.later(max(0.0, left), lambda: self.answer_creation(answer))

    def created_record(self, values):
        """The owner record of the requested character, by the record kit's
        tool."""
        if self.records_tool is None:
            raise ValueError("no record tool (tool PATH)")
        looks = [("name", values["name"]), ("gender", values["gender"]),
                 ("skin", values["skinColour"]), ("hairStyle", values["hairStyle"]),
                 ("hairColour", values["hairColour"]),
                 ("underwear", values["underwearColour"])]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "created.51.rec")
            done = subprocess.run([self.records_tool, "--record", "51", path] +
                                  ["%s=%s" % look for look in looks],
                                  capture_output=True, text=True)
            if done.returncode != 0:
                lines = done.stderr.strip().splitlines()
                raise ValueError("the record tool refused: " + (lines[-1] if lines else ""))
            return read_record_file(path)

    def answer_creation(self, answer):
        if answer[0] == "made":
            self.send_message("session", "AckMsg", {})
            self.response["characters"] = self.response["characters"] + [answer[1]]
            self.send_message("session", "AesLoginRespMsg",
                              dict(self.response, failureText=CREATED_TEXT))
        elif answer[0] == "refuse":
            self.send_message("session", "NakMsg", {"text": answer[1]}, plain=True,
                              numbered=False)
        elif answer[0] == "logout":
            self.send_message("session", "AesLogoutMsg", {})
        elif answer[0] == "type":
            self.send_message("session", answer[1], {}, numbered=False)

    def answer_init(self, answer, port, values):
        if answer[0] == "refuse":
            self.send_plain_to(answer[1], port, "NakMsg", {"text": answer[2]})
        elif answer[0] == "garbage":
            data = self.garbage_bytes()
            self.send_framed_to(answer[1], port, data, "framed " + tohex(data))
        elif tuple(values[k] for k in ("versionMajor", "versionMinor",
                                       "versionPatch")) != CLIENT_VERSION:
            self.send_plain_to("init", port, "NakMsg", {"text": BAD_VERSION_TEXT})
        elif values["contentDigest"] != self.digest:
            self.send_plain_to("init", port, "NakMsg", {"text": BAD_CONTENT_TEXT})
        else:
            self.acknowledge(port, values["clientKey"])

    def garbage_bytes(self):
        # Not a whole number of RSA blocks, and a record only by a fluke that
        # the loop rules out.
        while True:
            data = bytes(self.rng.randrange(256) for _ in range(GARBAGE_BYTES))
            if not record_ok(data):
                return data

    def acknowledge(self, port, client_key):
        key = bytes(self.rng.randrange(256) for _ in range(32))
        text = "login session %d" % (len(self.sessions) + 1)
        number = self.rng.randrange(1, 0x10000)
        der_length = struct.unpack(">I", client_key.payload[:4])[0]
        client_der = client_key.payload[4:4 + der_length]
        record = plain_record("RsaLoginAckMsg", {
            "sessionKey": messages.Rec(11, struct.pack(">Q", 32) + key),
            "port": self.port_of("session"), "readyText": text, "readyNumber": number})
        self.sessions[(text, number)] = key
        self.key = self.acked_key = key
        self.send_framed_to("init", port, rsa_encode(client_der, record, self.login_der),
                            "rsa " + record_text(record))

    def answer_ready(self, answer, values):
        if answer[0] == "ok":
            self.send_message("session", "AesReadyForInitMsg",
                              {"initText": values["initText"], "initNumber": values["initNumber"]},
                              plain=True, numbered=False)
        elif answer[0] == "type":
            cls = messages.class_of(answer[1])
            record = (plain_record(cls, {}) if cls is not None
                      else struct.pack(">QQ", answer[1], 0))
            self.send_record("session", record, True)

    def answer_start(self):
        answer = self.start_answer
        if answer[0] == "handover":
            got = self.send_message("session", "AesHandoverMsg", {
                "serverAddress": LOOPBACK, "serverPort": self.port_of(1), "mapId": answer[1],
                "notice": "", "initText": GAME_INIT_TEXT, "initNumber": GAME_INIT_NUMBER,
                "handoverStamp": answer[2]})
            self.handover_ids.add(got)
        elif answer[0] == "refuse":
            self.send_message("session", "NakMsg", {"text": answer[1]}, plain=True, numbered=False)

    # ---- the script

    def character(self, name):
        path = os.path.join(self.records_dir, name + ".51.rec")
        if not os.path.isfile(path):
            raise ValueError("no record " + name)
        return read_record_file(path)

    def characters(self, names):
        return [] if names == ["none"] else [self.character(n) for n in names]

    def make_response(self, settings):
        s = dict(DEFAULT_RESPONSE, **settings)
        major, minor, patch = s["version"]
        return {"serverVersionMajor": major, "serverVersionMinor": minor,
                "serverVersionPatch": patch, "success": s["success"], "failureText": s["text"],
                "noticeText": s["info"], "characters": self.characters(s["names"])}

    # ---- commands

    def cmd_ports(self):
        return "ok " + self.ports_text()

    def cmd_key(self):
        return "ok " + self.key.hex() if self.acked_key is not None else "fail no login yet"

    def cmd_client(self, port):
        self.client_ports = {}
        return super().cmd_client(port)

    def cmd_init(self, rest):
        mode, _, more = rest.partition(" ")
        if mode in ("ack", "silent"):
            if more:
                return "fail extra words"
            self.init_answer = (mode,)
        elif mode == "refuse":
            opts, _, text = split_options(more, ("from",), positional=0)
            self.init_answer = ("refuse", self.sock_arg(opts, "init"), text)
        elif mode == "garbage":
            opts, _, extra = split_options(more, ("from",), positional=0)
            if extra:
                return "fail extra words"
            self.init_answer = ("garbage", self.sock_arg(opts, "init"))
        else:
            return super().cmd_init(rest)
        return "ok"

    def cmd_delay(self, what, seconds):
        if what not in self.delays:
            return "fail what"
        self.delays[what] = float(seconds)
        return "ok"

    def cmd_ready(self, mode, *args):
        if mode in ("ok", "silent") and not args:
            self.ready_answer = (mode,)
        elif mode == "type" and len(args) == 1:
            self.ready_answer = ("type", int(args[0]))
        else:
            return "fail mode"
        return "ok"

    def cmd_response(self, rest):
        settings, names = {}, []
        for word in words_of(rest):
            name, eq, value = word.partition("=")
            if not eq:
                names.append(word)
            elif name == "success" and value in ("0", "1"):
                settings["success"] = value == "1"
            elif name in ("text", "info"):
                settings[name] = messages.parse_value(value) if value.startswith('"') else value
            elif name == "version":
                settings["version"] = tuple(int(p) for p in value.split("."))
                if len(settings["version"]) != 3:
                    return "fail version"
            else:
                return "fail setting " + name
        if names:
            settings["names"] = names
        self.response = self.make_response(settings)
        return "ok"

    def cmd_start(self, rest):
        mode, _, more = rest.partition(" ")
        if mode == "handover":
            words = more.split()
            if len(words) not in (0, 2):
                return "fail MAP STAMP"
            self.start_answer = (("handover", int(words[0]), float(words[1])) if words
                                 else DEFAULT_START)
        elif mode == "refuse":
            self.start_answer = ("refuse", more)
        elif mode == "silent" and not more:
            self.start_answer = ("silent",)
        else:
            return "fail mode"
        return "ok"

    def cmd_create(self, rest):
        mode, _, more = rest.partition(" ")
        if mode in ("ack", "silent", "logout") and not more:
            self.create_answer = (mode,)
        elif mode == "refuse":
            self.create_answer = ("refuse", more)
        elif mode == "type" and more in messages.CLASSES:
            self.create_answer = ("type", more)
        else:
            return "fail mode"
        return "ok"

    def cmd_logout(self, mode):
        if mode not in ("ack", "logout", "silent"):
            return "fail mode"
        self.logout_answer = (mode,)
        return "ok"

    def request_answer(self, cls, rest):
        mode, _, text = rest.partition(" ")
        if mode == "ack" and not text:
            self.request_answers[cls] = ("ack",)
        elif mode == "refuse":
            self.request_answers[cls] = ("refuse", text)
        else:
            return "fail mode"
        return "ok"

    def cmd_forcelogout(self, rest):
        return self.request_answer("AesForceLogoutMsg", rest)

    def cmd_delete(self, rest):
        return self.request_answer("AesDeleteCharRequestMsg", rest)

    def cmd_password(self, rest):
        return self.request_answer("AesChangePasswordMsg", rest)

    def send_fields(self, cls, text):
        """parse_fields, with an AesLoginRespMsg's characters also as record
        stems (characters=ann,bram)."""
        kept, names = [], None
        for name, word in messages.split_fields(text):
            if name == "characters" and not word.startswith("["):
                names = self.characters([n for n in word.split(",") if n] or ["none"])
            else:
                kept.append(name + "=" + word)
        values = messages.parse_fields(cls, " ".join(kept))
        if names is not None:
            values["characters"] = names
        return values

    def cmd_send(self, rest):
        opts, cls, fields = split_options(rest, ("from", "plain", "once"))
        if cls not in messages.CLASSES:
            return "fail unknown class"
        s = self.sock_arg(opts, "session")
        got = self.send_message(s, cls, self.send_fields(cls, fields),
                                plain="plain" in opts, numbered="once" not in opts)
        if cls == "AesHandoverMsg" and s == "session" and got is not None:
            self.handover_ids.add(got)
        return "ok " + ("-" if got is None else str(got))

    def cmd_nak(self, rest):
        opts, _, text = split_options(rest, ("from",), positional=0)
        self.send_message(self.sock_arg(opts, "session"), "NakMsg", {"text": text}, plain=True,
                          numbered=False)
        return "ok"

    def cmd_handover(self, rest):
        opts, words, fields = split_options(rest, ("from",), positional=3)
        to, map_id, stamp = words
        target = self.sock_arg({"from": to}, 1)
        values = messages.parse_fields("AesHandoverMsg", fields)
        values.update({"serverAddress": LOOPBACK, "serverPort": self.port_of(target),
                       "mapId": int(map_id), "handoverStamp": float(stamp)})
        s = self.sock_arg(opts, 1)
        got = self.send_message(s, "AesHandoverMsg", values)
        if s == "session":
            self.handover_ids.add(got)
        return "ok %d" % got


# Commands whose arguments are the rest of the line, not words: the game
# role's and these.
WHOLE_LINE = GAME_WHOLE_LINE | {"response", "start", "forcelogout", "delete", "password",
                                "create"}


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: login_server.py LOGIN_PK8 CONTENT_DIR [SEED]")
    try:
        with open(sys.argv[1], "rb") as f:
            login_der = f.read()
        server = LoginServer(login_der, sys.argv[2], int(sys.argv[3]) if len(sys.argv) == 4 else 1)
    except (OSError, ValueError) as e:
        sys.exit("login_server: %s" % e)
    serve(server, WHOLE_LINE)

if __name__ == "__main__":
    main()
