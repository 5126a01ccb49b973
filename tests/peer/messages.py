#!/usr/bin/python3
r"""The peer's own codec of the protocol's messages, written from their wire
descriptions and apart from the client's field lists, so that a fault made
the same way on both sides of a C++ round trip cannot pass.

It holds the table of all 141 message type numbers and the codecs of the
login, account, acknowledgement, world-entry and hand-over messages. Nested
records of the world model (players) are opaque: their bytes are carried as
they are, and only their record type is checked where a message says which
types it accepts.

Field values have one text form, shared with the C++ tests that read the
golden table:
    integers and floats   123  -5  0.1  (floats in Python's shortest repr)
    booleans              0 or 1
    text                  "..." with \\ \" and \xHH escapes, optionally *N
    byte arrays           <hex>, optionally *N
    nested records        {type:hex}
    world placeholders    @kind:name (a record the world model writes)
    vectors               (x,y,z)
    lists                 [value,value]
A message's fields are written "name=value" separated by single spaces.
"""

import struct

# Every message class by type number.
TYPES = [
    (12, "RsaLoginInitMsg"),
    (13, "RsaLoginAckMsg"),
    (14, "AesLoginInfoMsg"),
    (42, "AckMsg"),
    (43, "NakMsg"),
    (44, "RsaCreateAcctInitMsg"),
    (45, "RsaCreateAcctInitRespMsg"),
    (46, "RsaCreateAcctRobotCheckMsg"),
    (49, "AesLoginRespMsg"),
    (50, "AesCreateCharacterMsg"),
    (64, "AesDeleteCharRequestMsg"),
    (65, "AesLogoutMsg"),
    (66, "AesChangePasswordMsg"),
    (67, "AesStartMsg"),
    (69, "AesForceLogoutMsg"),
    (71, "AesLogoutNoticeMsg"),
    (74, "AesGameInitMsg"),
    (76, "AesRainChangeMsg"),
    (77, "AesPingMsg"),
    (78, "AckIdMsg"),
    (79, "AesWalkMsg"),
    (80, "AesRunMsg"),
    (81, "AesAddEntityMsg"),
    (82, "AesRemoveEntityMsg"),
    (83, "AesStopMovementMsg"),
    (84, "AesBattleModeMsg"),
    (85, "AesWhoIsMsg"),
    (87, "AesSwingMsg"),
    (88, "AesAttackRequestMsg"),
    (89, "AesVitalsChangeMsg"),
    (90, "AesHungerMsg"),
    (91, "AesMoveRejectMsg"),
    (92, "AesLogoutRequestMsg"),
    (93, "AesStopLogoutRequestMsg"),
    (94, "AesLogoutStoppedMsg"),
    (95, "AesChatRequestMsg"),
    (96, "AesChatMsg"),
    (97, "AesRepVoteMsg"),
    (98, "AesRepResponseMsg"),
    (99, "AesChatDistributeMsg"),
    (100, "AesSetPfMsg"),
    (101, "AesGetPfMsg"),
    (102, "AesPfResponseMsg"),
    (103, "AesCheckRepMsg"),
    (104, "AesCheckRepResponseMsg"),
    (105, "AesRepChangedMsg"),
    (106, "AesCheckForPlayerMsg"),
    (107, "AesPlayerConnectedMsg"),
    (108, "AesSkillChangedMsg"),
    (109, "AesSkillDownChangedMsg"),
    (110, "AesSkillDownRequestMsg"),
    (111, "AesCastChargeRequestMsg"),
    (112, "AesCastChargeMsg"),
    (113, "AesCastRequestMsg"),
    (114, "AesCastMsg"),
    (115, "AesCastFailedMsg"),
    (116, "AesDmgMsg"),
    (117, "AesEffectChangeMsg"),
    (119, "AesWhInventoryMsg"),
    (120, "AesRestatRequestMsg"),
    (121, "AesRestatMsg"),
    (122, "AesEquipEndMsg"),
    (123, "AesEquipChangeMsg"),
    (124, "AesRequestEquipMsg"),
    (125, "AesEquipMsg"),
    (126, "AesUnequipMsg"),
    (127, "AesRequestOwnerUpdateMsg"),
    (128, "AesOwnerUpdateMsg"),
    (129, "AesDropRequestMsg"),
    (130, "AesPickUpRequestMsg"),
    (131, "AesGroundInfoMsg"),
    (132, "AesPlayerPickedUpMsg"),
    (133, "AesPickUpResponseMsg"),
    (134, "AesReadyForInitMsg"),
    (136, "AesTradeRequestMsg"),
    (137, "AesTradeStatusMsg"),
    (138, "AesGiveMsg"),
    (139, "AesExpMsg"),
    (140, "AesConsumeRequestMsg"),
    (141, "AesConsumeResponseMsg"),
    (142, "AesPgpMsg"),
    (143, "AesShopListRequestMsg"),
    (144, "AesShopListMsg"),
    (145, "AesPurchaseRequestMsg"),
    (146, "AesPurchaseResponseMsg"),
    (147, "AesRepairRequestMsg"),
    (148, "AesRepairResponseMsg"),
    (149, "AesSellRequestMsg"),
    (150, "AesSellResponseMsg"),
    (151, "AesWhTransactionMsg"),
    (152, "AesSpellListMsg"),
    (153, "AesSpellRequestMsg"),
    (154, "AesSpellResponseMsg"),
    (155, "AesCitizenshipRequestMsg"),
    (156, "AesCitizenshipResponseMsg"),
    (157, "AesCreateGuildMsg"),
    (158, "AesCreateGuildRespMsg"),
    (159, "AesDisbandGuildMsg"),
    (160, "AesJoinGuildRequestMsg"),
    (161, "AesJoinGuildResponseMsg"),
    (162, "AesKickGuildMemberMsg"),
    (163, "AesGetGuildMembersMsg"),
    (164, "AesGuildMembersMsg"),
    (165, "AesGreetMsg"),
    (167, "AesDropItemMsg"),
    (168, "AesCritChangeMsg"),
    (169, "AesManuMsg"),
    (170, "AesAlchemyMsg"),
    (171, "AesFishingMsg"),
    (172, "AesSummonCmdMsg"),
    (173, "AesReviveMsg"),
    (174, "AesPlayerKillMsg"),
    (176, "AesPendingShutdownMsg"),
    (178, "AesSpecialUseMsg"),
    (182, "AesFootstepMsg"),
    (185, "AesTeleportRequestMsg"),
    (186, "AesPretendMsg"),
    (187, "AesRecallFromDeathMsg"),
    (189, "MultiClientMsg"),
    (190, "AesAdminUnlockMsg"),
    (191, "AesAdminMsg"),
    (193, "AesHandoverMsg"),
    (195, "AesAdminCreateMsg"),
    (196, "AesAdminKickMsg"),
    (197, "AesAdminBanMsg"),
    (198, "AesAdminNameChangeMsg"),
    (200, "AesPartyMsg"),
    (201, "AesPartyListMsg"),
    (202, "AesAdminTrackMsg"),
    (203, "AesPartyVitalMsg"),
    (204, "AesSteamLoginMsg"),
    (205, "InitLoadMsg"),
    (207, "AesQuestListMsg"),
    (208, "AesQuestRequestMsg"),
    (209, "AesQuestsUpdateMsg"),
    (210, "AesPopupMsg"),
    (211, "AesPvpCapeMsg"),
    (212, "AesHeroCapeMsg"),
    (213, "AesPurchaseHeroGearMsg"),
    (214, "AesReqUpgradeMsg"),
    (215, "AesUpgradeResponseMsg"),
]

# Numbers the transport and the key records reserve, and the record types
# of the other subsystems: never message types.
RESERVED = {0, 9, 10, 11, 40, 48, 63, 183, 184}
RECORD_TYPES = set(range(1, 9)) | {15, 16, 51, 118} | set(range(18, 24)) | {38, 39, 52, 53, 54, 62, 86, 206}

# The record types a player record may have (full, visible, visible with
# protection, own player).
PLAYER_RECORD_TYPES = {16, 118, 15, 51}

TEXT_CAP = 100


class Short(Exception):
    """The payload ended early, a length or count lay outside its range, or
    a nested record was refused."""


class Rec:
    """A nested record held whole: its type and payload."""

    def __init__(self, rtype, payload=b""):
        self.type = rtype
        self.payload = bytes(payload)

    def encode(self):
        return struct.pack(">QQ", self.type, len(self.payload)) + self.payload

    def __eq__(self, other):
        return isinstance(other, Rec) and (self.type, self.payload) == (other.type, other.payload)

    def __repr__(self):
        return "{%d:%s}" % (self.type, self.payload.hex())


class Placeholder:
    """A world record that only the world model can write, named by its kind
    and a fixture name, e.g. @owner51:ann."""

    def __init__(self, kind, name):
        self.kind = kind
        self.name = name

    def __eq__(self, other):
        return isinstance(other, Placeholder) and (self.kind, self.name) == (other.kind, other.name)

    def __repr__(self):
        return "@%s:%s" % (self.kind, self.name)


class Reader:
    def __init__(self, data):
        self.data = bytes(data)
        self.pos = 0

    def left(self):
        return len(self.data) - self.pos

    def take(self, n):
        if n > self.left():
            raise Short()
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def unpack(self, fmt):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))[0]

    def record(self):
        rtype = self.unpack(">Q")
        n = self.unpack(">Q")
        return Rec(rtype, self.take(n))


class Writer:
    """Collects a payload; placeholders stay as they are until the writer of
    the golden table or the C++ test fills them in."""

    def __init__(self):
        self.parts = []

    def add(self, chunk):
        self.parts.append(chunk)

    def bytes_with(self, fill):
        return b"".join(fill(p) if isinstance(p, Placeholder) else p for p in self.parts)

    def hex(self):
        return "".join("{%r}" % p if isinstance(p, Placeholder) else p.hex() for p in self.parts)


# ---- field kinds: each packs a value from a dict and reads one back


class Number:
    def __init__(self, name, fmt, default=0):
        self.name, self.fmt, self.default = name, fmt, default

    def pack(self, w, values):
        w.add(struct.pack(self.fmt, values.get(self.name, self.default)))

    def read(self, r, values):
        values[self.name] = r.unpack(self.fmt)

    def names(self):
        return [self.name]


def u8(name): return Number(name, ">B")
def u16(name): return Number(name, ">H")
def u32(name): return Number(name, ">I")
def u64(name): return Number(name, ">Q")
def f32(name): return Number(name, ">f", 0.0)
def f64(name): return Number(name, ">d", 0.0)
def msg_id(): return u32("id")


class OptionalU64(Number):
    """A u64 at the end that may be missing; then it reads as the fallback."""

    def __init__(self, name, fallback):
        super().__init__(name, ">Q")
        self.fallback = fallback

    def read(self, r, values):
        values[self.name] = r.unpack(">Q") if r.left() >= 8 else self.fallback


class LittleEndianU16(Number):
    """The hand-over's port: its two bytes travel low byte first."""

    def __init__(self, name):
        super().__init__(name, "<H")


class BoolByte:
    """One byte for one flag; written 0 or 1, read by its rule."""

    RULES = {
        "nonzero": lambda b: b != 0,
        "bit0": lambda b: b & 1 == 1,
        "equals1": lambda b: b == 1,
    }

    def __init__(self, name, rule):
        self.name, self.rule = name, self.RULES[rule]

    def pack(self, w, values):
        w.add(bytes([1 if values.get(self.name, False) else 0]))

    def read(self, r, values):
        values[self.name] = self.rule(r.unpack(">B"))

    def names(self):
        return [self.name]


class Flags:
    """flags8 or flags16: the named flags from bit 0 up, other bits 0 when
    written and ignored when read."""

    def __init__(self, fmt, *bit_names):
        self.fmt, self.bit_names = fmt, bit_names

    def pack(self, w, values):
        word = 0
        for i, name in enumerate(self.bit_names):
            if values.get(name, False):
                word |= 1 << i
        w.add(struct.pack(self.fmt, word))

    def read(self, r, values):
        word = r.unpack(self.fmt)
        for i, name in enumerate(self.bit_names):
            values[name] = (word >> i) & 1 == 1

    def names(self):
        return list(self.bit_names)


class Text:
    """A u32 length and the bytes (held as latin-1 text); no limit on
    writing, refused on reading beyond the cap."""

    def __init__(self, name, cap=TEXT_CAP):
        self.name, self.cap = name, cap

    def pack(self, w, values):
        data = values.get(self.name, "").encode("latin-1")
        w.add(struct.pack(">I", len(data)) + data)

    def read(self, r, values):
        n = r.unpack(">I")
        if n > self.cap:
            raise Short()
        values[self.name] = r.take(n).decode("latin-1")

    def names(self):
        return [self.name]


class ByteArray:
    """A u32 length within [low, high], checked before the bytes, then the
    bytes."""

    def __init__(self, name, low, high):
        self.name, self.low, self.high = name, low, high

    def pack(self, w, values):
        data = values.get(self.name, b"")
        w.add(struct.pack(">I", len(data)) + data)

    def read(self, r, values):
        n = r.unpack(">I")
        if n < self.low or n > self.high:
            raise Short()
        values[self.name] = r.take(n)

    def names(self):
        return [self.name]


class Nested:
    """A nested record, whole. accept: the record types its reader takes
    (None: any); check: a further test of the record its reader makes."""

    def __init__(self, name, accept=None, check=None):
        self.name, self.accept, self.check = name, accept, check

    def pack(self, w, values):
        value = values.get(self.name, Rec(0))
        w.add(value if isinstance(value, Placeholder) else value.encode())

    def read(self, r, values):
        values[self.name] = self.read_one(r)

    def read_one(self, r):
        rec = r.record()
        if self.accept is not None and rec.type not in self.accept:
            raise Short()
        if self.check is not None and not self.check(rec):
            raise Short()
        return rec

    def names(self):
        return [self.name]


def aes_key_ok(rec):
    """An AES key record: a u64 length of 32 and the 32 key bytes; its type
    is not looked at."""
    r = Reader(rec.payload)
    try:
        return r.unpack(">Q") == 32 and len(r.take(32)) == 32
    except Short:
        return False


def public_key_ok(rec):
    """A public key record: type 10, a u32 DER length of 1 to 300, and DER
    that decodes as an X.509 public key."""
    from cryptography.hazmat.primitives import serialization
    r = Reader(rec.payload)
    try:
        n = r.unpack(">I")
        if n < 1 or n > 300 or rec.type != 10:
            return False
        serialization.load_der_public_key(r.take(n))
        return True
    except (Short, ValueError):
        return False


class PlayerList:
    """A u8 count and that many player records."""

    def __init__(self, name):
        self.name = name
        self.element = Nested(name, PLAYER_RECORD_TYPES)

    def pack(self, w, values):
        players = values.get(self.name, [])
        w.add(struct.pack(">B", len(players)))
        for p in players:
            self.element.pack(w, {self.name: p})

    def read(self, r, values):
        values[self.name] = [self.element.read_one(r) for _ in range(r.unpack(">B"))]

    def names(self):
        return [self.name]


class Vec3Parts:
    """Components of a vector in x, y, z order, each as fmt; the components
    not sent read as 0."""

    def __init__(self, name, components, fmt):
        self.name, self.components, self.fmt = name, components, fmt

    def pack(self, w, values):
        v = values.get(self.name, (0.0, 0.0, 0.0))
        for i, c in enumerate("xyz"):
            if c in self.components:
                w.add(struct.pack(self.fmt, v[i]))

    def read(self, r, values):
        values[self.name] = tuple(r.unpack(self.fmt) if c in self.components else 0.0
                                  for c in "xyz")

    def names(self):
        return [self.name]


class Message:
    def __init__(self, mtype, fields):
        self.type, self.fields = mtype, fields

    def names(self):
        return [n for f in self.fields for n in f.names()]


def _text_fields(*names):
    return [Text(n) for n in names]


CLASSES = {
    # The login, account and character conversations and the session notices.
    "RsaLoginInitMsg": Message(12, [u32("versionMajor"), u32("versionMinor"), u32("versionPatch"),
                                    ByteArray("contentDigest", 1, 32),
                                    Nested("clientKey", check=public_key_ok)]),
    "RsaLoginAckMsg": Message(13, [Nested("sessionKey", check=aes_key_ok), u16("port"),
                                   Text("readyText"), u16("readyNumber")]),
    "AesLoginInfoMsg": Message(14, _text_fields("userName", "password")),
    "RsaCreateAcctInitMsg": Message(44, [u32("versionMajor"), u32("versionMinor"),
                                         u32("versionPatch"), Nested("clientKey", check=public_key_ok)]
                                    + _text_fields("accountName", "password", "email",
                                                   "secretQuestion", "secretAnswer")),
    "RsaCreateAcctInitRespMsg": Message(45, [BoolByte("success", "nonzero"), Text("text")]),
    "RsaCreateAcctRobotCheckMsg": Message(46, [Text("code")]),
    "AesLoginRespMsg": Message(49, [u32("serverVersionMajor"), u32("serverVersionMinor"),
                                    u32("serverVersionPatch"), BoolByte("success", "nonzero"),
                                    Text("failureText"), Text("noticeText"),
                                    PlayerList("characters")]),
    "AesCreateCharacterMsg": Message(50, [Text("name")] + [u8(n) for n in (
        "gender", "skinColour", "hairStyle", "hairColour", "underwearColour",
        "strength", "vitality", "dexterity", "magic", "intelligence", "charisma")]),
    "AesDeleteCharRequestMsg": Message(64, [Text("name")]),
    "AesLogoutMsg": Message(65, []),
    "AesChangePasswordMsg": Message(66, _text_fields("currentPassword", "newPassword")),
    "AesStartMsg": Message(67, [Text("name")]),
    "AesForceLogoutMsg": Message(69, [msg_id()]),
    "AesLogoutNoticeMsg": Message(71, [msg_id(), f32("seconds")]),
    "AesChatDistributeMsg": Message(99, [msg_id(), Text("text1"), Text("text2"), u8("flag1"),
                                         u8("flag2"), Text("text3"), u32("number"),
                                         Text("text4")]),
    "AesPendingShutdownMsg": Message(176, [msg_id(), Text("text")]),
    "MultiClientMsg": Message(189, _text_fields("ownName", "otherName")),
    "AesSteamLoginMsg": Message(204, [ByteArray("ticket", 1, 5000), u64("steamId")]),
    "InitLoadMsg": Message(205, [u64("versionMajor"), u64("versionMinor"), u64("versionPatch"),
                                 Text("text"), BoolByte("loaded", "bit0"),
                                 OptionalU64("steamId", 0x1D01D01D01D01D)]),
    # Acknowledgements.
    "AckMsg": Message(42, [Text("text")]),
    "NakMsg": Message(43, [msg_id(), Text("text")]),
    "AckIdMsg": Message(78, [u32("ackedId")]),
    # World entry, clock, ping and logout.
    "AesGameInitMsg": Message(74, [msg_id(), f32("timeOfDay"), f32("clockSpeed"),
                                   u8("morningStart"), u8("morningLength"), u8("eveningStart"),
                                   u8("eveningLength"), u8("dailyQuestLimit"),
                                   u8("interfaceValue1"), u8("interfaceValue2"),
                                   f32("baseLight"), f32("lightAmplitude"), f32("rainLevel"),
                                   Vec3Parts("wind", "xyz", ">f"),
                                   Nested("player", PLAYER_RECORD_TYPES)]),
    "AesRainChangeMsg": Message(76, [msg_id(), f32("rainLevel"), Vec3Parts("wind", "xyz", ">f")]),
    "AesPingMsg": Message(77, [f64("time"), u64("activityWord")]),
    "AesLogoutRequestMsg": Message(92, [msg_id()]),
    "AesStopLogoutRequestMsg": Message(93, [msg_id()]),
    "AesLogoutStoppedMsg": Message(94, [msg_id()]),
    # Connection readiness, hand-over, popup, capes and upgrades.
    "AesReadyForInitMsg": Message(134, [msg_id(), Text("initText"), u16("initNumber")]),
    "AesHandoverMsg": Message(193, [msg_id(), Text("serverAddress"),
                                    LittleEndianU16("serverPort"), u16("mapId"), Text("notice"),
                                    Text("initText"), u16("initNumber"), f32("handoverStamp")]),
    "AesPopupMsg": Message(210, [msg_id(), Text("text", 1000)]),
    "AesPvpCapeMsg": Message(211, [msg_id(), Vec3Parts("position", "xz", ">d"),
                                   Text("holderName"), f32("damageFactor"), u16("damageBonus")]),
    "AesHeroCapeMsg": Message(212, [msg_id(), f32("damageFactor"), u16("damageBonus"),
                                    u16("requiredKills")]),
    "AesPurchaseHeroGearMsg": Message(213, [msg_id(), Flags(">B", "purchase")]),
    "AesReqUpgradeMsg": Message(214, [msg_id(), u8("bagSlot")]),
    "AesUpgradeResponseMsg": Message(215, [msg_id(), Flags(">B", "upgraded"), Text("text")]),
}


def pack(cls, values):
    """The payload of a message as a Writer (placeholders left in place)."""
    w = Writer()
    for f in CLASSES[cls].fields:
        f.pack(w, values)
    return w


def record(cls, payload):
    """The whole record: type, payload length, payload."""
    return struct.pack(">QQ", CLASSES[cls].type, len(payload)) + payload


def unpack(cls, rtype, payload):
    """The fields read from a payload, or None when the message does not
    read: another type (only the low 32 bits count), a payload that ends
    early, a length out of range or a refused nested record. Bytes after the
    last field are ignored."""
    msg = CLASSES[cls]
    if rtype & 0xFFFFFFFF != msg.type:
        return None
    r = Reader(payload)
    values = {}
    try:
        for f in msg.fields:
            f.read(r, values)
    except Short:
        return None
    return values


# ---- the text form of values


def _format_float(x):
    return repr(float(x))


def format_value(v):
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return _format_float(v)
    if isinstance(v, str):
        return _format_text(v)
    if isinstance(v, (bytes, bytearray)):
        return "<%s>" % bytes(v).hex()
    if isinstance(v, (Rec, Placeholder)):
        return repr(v)
    if isinstance(v, tuple):
        return "(" + ",".join(_format_float(c) for c in v) + ")"
    if isinstance(v, list):
        return "[" + ",".join(format_value(e) for e in v) + "]"
    raise TypeError(type(v))


def _format_text(s):
    # A long run of one character is written as "c"*N.
    if len(s) > 8 and len(set(s)) == 1:
        return _format_text(s[0]) + "*%d" % len(s)
    out = []
    for ch in s:
        o = ord(ch)
        if ch in '\\"':
            out.append("\\" + ch)
        elif 0x20 < o < 0x7F or ch == " ":
            out.append(ch)
        else:
            out.append("\\x%02x" % o)
    return '"' + "".join(out) + '"'


def format_fields(cls, values):
    return " ".join("%s=%s" % (n, format_value(values[n])) for n in CLASSES[cls].names()
                    if n in values)


def split_fields(text):
    """'a=1 b="x y"' -> [('a', '1'), ('b', '"x y"')]."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text[i] == " ":
            i += 1
            continue
        eq = text.index("=", i)
        name, j, depth, quoted = text[i:eq], eq + 1, 0, False
        while j < n and (quoted or depth > 0 or text[j] != " "):
            c = text[j]
            if quoted:
                if c == "\\":
                    j += 1
                elif c == '"':
                    quoted = False
            elif c == '"':
                quoted = True
            elif c in "([{<":
                depth += 1
            elif c in ")]}>":
                depth -= 1
            j += 1
        out.append((name, text[eq + 1:j]))
        i = j
    return out


def parse_value(text):
    """A value of the text form; numbers come back as int or float as
    written."""
    v, rest = _parse(text, 0)
    if rest != len(text):
        raise ValueError("trailing text in " + text)
    return v


def _repeat(text, i):
    if i < len(text) and text[i] == "*":
        j = i + 1
        while j < len(text) and text[j].isdigit():
            j += 1
        return int(text[i + 1:j]), j
    return 1, i


def _parse(text, i):
    c = text[i]
    if c == '"':
        out, j = [], i + 1
        while text[j] != '"':
            if text[j] == "\\":
                if text[j + 1] == "x":
                    out.append(chr(int(text[j + 2:j + 4], 16)))
                    j += 4
                else:
                    out.append(text[j + 1])
                    j += 2
            else:
                out.append(text[j])
                j += 1
        times, j = _repeat(text, j + 1)
        return "".join(out) * times, j
    if c == "<":
        j = text.index(">", i)
        times, k = _repeat(text, j + 1)
        return bytes.fromhex(text[i + 1:j]) * times, k
    if c == "{":
        j = text.index("}", i)
        rtype, hexpart = text[i + 1:j].split(":")
        return Rec(int(rtype), bytes.fromhex(hexpart)), j + 1
    if c == "@":
        j = i + 1
        while j < len(text) and text[j] not in ",])":
            j += 1
        kind, name = text[i + 1:j].split(":")
        return Placeholder(kind, name), j
    if c == "(":
        j = text.index(")", i)
        return tuple(float(p) for p in text[i + 1:j].split(",")), j + 1
    if c == "[":
        items, j = [], i + 1
        if text[j] == "]":
            return items, j + 1
        while True:
            v, j = _parse(text, j)
            items.append(v)
            if text[j] == "]":
                return items, j + 1
            j += 1
    j = i
    while j < len(text) and text[j] not in ",])":
        j += 1
    word = text[i:j]
    try:
        return int(word), j
    except ValueError:
        return float(word), j


def parse_fields(cls, text):
    """Values of a message's fields from their text form, typed by the field
    kinds (floats where the field is one)."""
    values = {}
    floats = {f.name for f in CLASSES[cls].fields if isinstance(f, Number) and
              f.fmt in (">f", ">d")}
    for name, word in split_fields(text):
        v = parse_value(word)
        values[name] = float(v) if name in floats else v
    return values


def same_values(a, b):
    """Equal values, floats compared by their bits."""
    if isinstance(a, float) or isinstance(b, float):
        return struct.pack(">d", a) == struct.pack(">d", b)
    if isinstance(a, (tuple, list)) and isinstance(b, (tuple, list)):
        return len(a) == len(b) and all(same_values(x, y) for x, y in zip(a, b))
    if isinstance(a, bool) or isinstance(b, bool):
        return bool(a) == bool(b)
    return a == b


def class_of(mtype):
    """The class name of a type number, None for numbers no class uses."""
    return dict(TYPES).get(mtype)


assert len(TYPES) == 141 and not RESERVED & {t for t, _ in TYPES}
assert not RECORD_TYPES & {t for t, _ in TYPES}
assert all(CLASSES[c].type == t for t, c in TYPES if c in CLASSES)
