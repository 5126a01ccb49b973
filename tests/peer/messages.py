#!/usr/bin/python3
r"""The peer's own codec of the protocol's messages, written from their wire
descriptions and apart from the client's field lists, so that a fault made
the same way on both sides of a C++ round trip cannot pass.

It holds the table of all 141 message type numbers and the codecs of all
141 classes. Nested records of the world model (players, NPCs, items,
quests) are opaque: their bytes are carried as they are, and only their
record type is checked where a message says which types it accepts.

Field values have one text form, shared with the C++ tests that read the
golden table:
    integers and floats   123  -5  0.1  (floats in Python's shortest repr)
    booleans              0 or 1
    text                  "..." with \\ \" and \xHH escapes, optionally *N
    byte arrays           <hex>, optionally *N
    nested records        {type:hex}
    world placeholders    @kind:name (a record the world model writes)
    vectors               (x,y,z)
    lists                 [value,value]; an element of several fields is
                          the list of their values, [a,b]
    arrays                of bytes as <hex>, of other numbers as [a,b]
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
NPC_RECORD_TYPE = 86
# A creature's record: an NPC's or any player record.
ENTITY_RECORD_TYPES = PLAYER_RECORD_TYPES | {NPC_RECORD_TYPE}
# The records Armor and Weapon load: id-only, normal and full.
ARMOR_RECORD_TYPES = {22, 54, 23}
WEAPON_RECORD_TYPES = {38, 62, 39}
PLAYER_ID = 0xFFFFFFFF
ARMOR_SLOTS = ("chest", "hauberk", "legs", "feet", "helmet", "shield", "cape")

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
    and a fixture name, e.g. @owner51:ann; the kind ends in the record's
    type number."""

    def __init__(self, kind, name):
        self.kind = kind
        self.name = name

    def record_type(self):
        digits = self.kind.lstrip("abcdefghijklmnopqrstuvwxyz")
        return int(digits)

    def __eq__(self, other):
        return isinstance(other, Placeholder) and (self.kind, self.name) == (other.kind, other.name)

    def __repr__(self):
        return "@%s:%s" % (self.kind, self.name)


class Reader:
    def __init__(self, data):
        self.data = bytes(data)
        self.pos = 0
        # Lines a reader prints on standard error.
        self.lines = []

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
    the golden table or the C++ test fills them in. Each part remembers the
    field that wrote it. A message whose contents cannot be written sets
    type (the record's type instead of the message's) and lines (what it
    prints)."""

    def __init__(self):
        self.parts = []
        self.owners = []
        self.field = None
        self.type = None
        self.lines = []

    def add(self, chunk):
        self.parts.append(chunk)
        self.owners.append(self.field)

    def replace(self, field, chunk):
        """The bytes that field wrote become chunk."""
        at = [i for i, o in enumerate(self.owners) if o == field]
        if not at:
            raise KeyError(field)
        self.parts[at[0]] = chunk
        for i in reversed(at[1:]):
            del self.parts[i]
            del self.owners[i]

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
    """A u8 count and that many player records; the first record of another
    type ends the reading with the line naming its index."""

    def __init__(self, name):
        self.name = name

    def pack(self, w, values):
        players = values.get(self.name, [])
        w.add(struct.pack(">B", len(players)))
        for p in players:
            Nested(self.name).pack(w, {self.name: p})

    def read(self, r, values):
        values[self.name] = []
        for i in range(r.unpack(">B")):
            rec = r.record()
            if rec.type not in PLAYER_RECORD_TYPES:
                r.lines.append("login resp: failed to load p #%d" % i)
                raise Short()
            values[self.name].append(rec)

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


def pack_fields(w, fields, values):
    for f in fields:
        w.field = f.names()[0] if f.names() else None
        f.pack(w, values)


def read_fields(r, fields, values):
    for f in fields:
        f.read(r, values)


def i16(name): return Number(name, ">h")
def i64(name): return Number(name, ">q")


class Capped(Number):
    """A number held wider than it travels: written as cap when above it,
    else as its low bytes."""

    def __init__(self, name, fmt, cap):
        super().__init__(name, fmt)
        self.cap = cap

    def pack(self, w, values):
        v = values.get(self.name, 0)
        mask = (1 << (8 * struct.calcsize(self.fmt))) - 1
        w.add(struct.pack(self.fmt, self.cap if v > self.cap else v & mask))


class Vec3Block:
    """A vector as one 24-byte block reversed as a whole: z, y, x, each a
    big-endian f64."""

    def __init__(self, name):
        self.name = name

    def pack(self, w, values):
        x, y, z = values.get(self.name, (0.0, 0.0, 0.0))
        w.add(struct.pack(">ddd", z, y, x))

    def read(self, r, values):
        z, y, x = struct.unpack(">ddd", r.take(24))
        values[self.name] = (x, y, z)

    def names(self):
        return [self.name]


class Group:
    """Fields present only when cond holds for the values (those read so
    far, when reading)."""

    def __init__(self, cond, *fields):
        self.cond, self.fields = cond, fields

    def pack(self, w, values):
        if self.cond(values):
            pack_fields(w, self.fields, values)

    def read(self, r, values):
        if self.cond(values):
            read_fields(r, self.fields, values)

    def names(self):
        return [n for f in self.fields for n in f.names()]


class Choice:
    """One byte coding one of several flags: the first set flag in the
    listed order gives its position + 1, none gives 0; reading sets exactly
    the flag of the code (none for 0 or a code beyond the list)."""

    def __init__(self, *flag_names):
        self.flag_names = flag_names

    def pack(self, w, values):
        code = next((i + 1 for i, n in enumerate(self.flag_names) if values.get(n, False)), 0)
        w.add(bytes([code]))

    def read(self, r, values):
        code = r.unpack(">B")
        for i, n in enumerate(self.flag_names):
            values[n] = code == i + 1

    def names(self):
        return list(self.flag_names)


class Array:
    """A fixed number of numbers; an array of bytes is held as bytes."""

    def __init__(self, name, fmt, n):
        self.name, self.fmt, self.n = name, fmt, n

    def default(self):
        return bytes(self.n) if self.fmt == ">B" else [0] * self.n

    def element(self, values, i):
        return values.get(self.name, self.default())[i]

    def pack(self, w, values):
        for i in range(self.n):
            w.add(struct.pack(self.fmt, self.element(values, i)))

    def read(self, r, values):
        values[self.name] = [r.unpack(self.fmt) for _ in range(self.n)]
        if self.fmt == ">B":
            values[self.name] = bytes(values[self.name])

    def names(self):
        return [self.name]


class Interleaved:
    """Arrays of one length, element by element: element 0 of each in turn,
    then element 1, and so on."""

    def __init__(self, *arrays):
        self.arrays = arrays

    def pack(self, w, values):
        for i in range(self.arrays[0].n):
            for a in self.arrays:
                w.add(struct.pack(a.fmt, a.element(values, i)))

    def read(self, r, values):
        got = [[] for _ in self.arrays]
        for _ in range(self.arrays[0].n):
            for a, out in zip(self.arrays, got):
                out.append(r.unpack(a.fmt))
        for a, out in zip(self.arrays, got):
            values[a.name] = bytes(out) if a.fmt == ">B" else out

    def names(self):
        return [a.name for a in self.arrays]


class List:
    """A count (fmt) of at most high elements, then the elements. An element
    is the value of its one field, or the list of its fields' values. The
    count written is the length, at most write_cap, held in the count's
    width, and exactly that many elements follow."""

    def __init__(self, name, fmt, high, *fields, write_cap=None):
        self.name, self.fmt, self.high, self.fields = name, fmt, high, fields
        self.write_cap = write_cap

    def pack(self, w, values):
        items = values.get(self.name, [])
        n = len(items) if self.write_cap is None else min(len(items), self.write_cap)
        n &= (1 << (8 * struct.calcsize(self.fmt))) - 1
        w.add(struct.pack(self.fmt, n))
        for item in items[:n]:
            one = [item] if len(self.fields) == 1 else item
            # The elements' bytes belong to the list as a field.
            for f, v in zip(self.fields, one):
                f.pack(w, {f.name: v})

    def read(self, r, values):
        n = r.unpack(self.fmt)
        if n > self.high:
            raise Short()
        items = []
        for _ in range(n):
            got = {}
            read_fields(r, self.fields, got)
            one = [got[f.name] for f in self.fields]
            items.append(one[0] if len(one) == 1 else one)
        values[self.name] = items

    def names(self):
        return [self.name]


class GroundGrid:
    """The ground grid: the inclusive tile bounds, then one item bitmap byte
    and one effect bitmap byte per eight tiles (tiles x-major, z fastest,
    bit j of byte k for tile 8k + j), then per tile in order its item record
    when its item bit is set and its effect kind and seconds when its effect
    bit is set. An effect entry holds the kind in its low byte and the
    seconds in its high byte; seconds 0 is no effect."""

    NAMES = ["minX", "minZ", "maxX", "maxZ", "cellCount", "cellRecords", "cellEffects"]

    def pack(self, w, values):
        records = values.get("cellRecords", [])
        effects = values.get("cellEffects", [])
        n = values.get("cellCount", 0)
        if len(records) != n or len(effects) != n:
            w.type = 0
            w.lines.append("error getting agim bin")
            return
        items_bits = bytearray((n + 7) // 8)
        effect_bits = bytearray((n + 7) // 8)
        for i in range(n):
            if self.rtype(records[i]) != 0:
                items_bits[i // 8] |= 1 << (i % 8)
            if effects[i] >> 8:
                effect_bits[i // 8] |= 1 << (i % 8)
        w.add(struct.pack(">hhhh", *(values.get(k, 0) for k in self.NAMES[:4])))
        w.add(b"".join(bytes([a, b]) for a, b in zip(items_bits, effect_bits)))
        for i in range(n):
            if self.rtype(records[i]) != 0:
                w.add(records[i] if isinstance(records[i], Placeholder) else records[i].encode())
            if effects[i] >> 8:
                w.add(bytes([effects[i] & 0xFF, effects[i] >> 8]))

    @staticmethod
    def rtype(rec):
        return rec.record_type() if isinstance(rec, Placeholder) else rec.type

    def read(self, r, values):
        for k in self.NAMES[:4]:
            values[k] = r.unpack(">h")
        if values["maxX"] < values["minX"] or values["maxZ"] < values["minZ"]:
            r.lines.append("error loading agim")
            raise Short()
        n = (values["maxX"] - values["minX"] + 1) * (values["maxZ"] - values["minZ"] + 1)
        values["cellCount"] = n
        pairs = (n + 7) // 8
        if 2 * pairs > r.left():
            r.lines.append("error loading agim")
            raise Short()
        bits = r.take(2 * pairs)
        records, effects = [], []
        for i in range(n):
            mask = 1 << (i % 8)
            records.append(r.record() if bits[2 * (i // 8)] & mask else Rec(0))
            effects.append(r.unpack(">B") | r.unpack(">B") << 8
                           if bits[2 * (i // 8) + 1] & mask else 0)
        values["cellRecords"], values["cellEffects"] = records, effects

    def names(self):
        return list(self.NAMES)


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


def _entity_ref():
    return [Text("name"), u32("entityId")]


def _has(name, value=True):
    return lambda v: v.get(name, False) == value


def _slot_item(v):
    return v.get("bagSlot", 0) <= 49


CLASSES.update({
    # Movement and entities. Walk, run and reject keep the y they held; a
    # fresh object reads it as 0.
    "AesWalkMsg": Message(79, [msg_id()] + _entity_ref() + [
        Vec3Parts("destination", "xz", ">f"), f64("clientTime")]),
    "AesRunMsg": Message(80, [msg_id()] + _entity_ref() + [
        Vec3Parts("destination", "xz", ">f"), f64("clientTime")]),
    "AesAddEntityMsg": Message(81, [msg_id(), Nested("entity", ENTITY_RECORD_TYPES)]),
    "AesRemoveEntityMsg": Message(82, [msg_id()] + _entity_ref()),
    "AesStopMovementMsg": Message(83, [msg_id()] + _entity_ref() + [f32("facing")]),
    "AesBattleModeMsg": Message(84, [msg_id()] + _entity_ref() + [u8("battleMode")]),
    "AesWhoIsMsg": Message(85, [msg_id()] + _entity_ref()),
    "AesMoveRejectMsg": Message(91, [msg_id(), u8("staminaFlag"),
                                     Vec3Parts("position", "xz", ">f")]),
    # Combat, vitals and casting.
    "AesSwingMsg": Message(87, [msg_id()] + _entity_ref() + [
        Vec3Block("position"), f64("facing"), f32("duration"),
        # Any non-zero byte announces the record.
        BoolByte("hasRecord", "nonzero"),
        Group(_has("hasRecord"), Nested("record", ENTITY_RECORD_TYPES)),
        Flags(">B", "arrowUsed", "dash", "critical", "fire"), Vec3Block("target"),
        Group(_has("dash"), Vec3Block("dashDestination"))]),
    "AesAttackRequestMsg": Message(88, [msg_id(), Vec3Parts("targetPosition", "xz", ">d"),
                                        Flags(">B", "dash", "critical", "safeMode"),
                                        Group(_has("dash"), Vec3Block("dashDestination")),
                                        f64("duration"), f64("clientTime")]),
    "AesVitalsChangeMsg": Message(89, [msg_id(), i16("hpChange"), i16("mpChange"),
                                       i16("spChange"), u16("hp"), u16("mp"), u16("sp")]),
    "AesHungerMsg": Message(90, [msg_id(), u8("hunger")]),
    "AesCastChargeRequestMsg": Message(111, [msg_id(), u8("spellId"), f64("clientTime")]),
    "AesCastChargeMsg": Message(112, [msg_id(), u8("spellId")] + _entity_ref() + [
        f32("chargeTime"), u8("casterKind"),
        Group(lambda v: v.get("casterKind") == 1, Nested("player", {118, 15})),
        Group(lambda v: v.get("casterKind") == 2, Nested("npc", {NPC_RECORD_TYPE}))]),
    "AesCastRequestMsg": Message(113, [msg_id(), u8("safeMode"), Vec3Block("target"),
                                       f64("clientTime")]),
    "AesCastMsg": Message(114, [msg_id()] + _entity_ref() + [
        u8("spellId"), Vec3Block("from"), Vec3Block("to"), f32("groundSeconds"),
        f32("facing")]),
    "AesCastFailedMsg": Message(115, [msg_id(), Text("name")]),
    "AesDmgMsg": Message(116, [msg_id()] + _entity_ref() + [
        Capped("amount", ">H", 675), Flags(">B", "knockedBack", "fatal"), i16("knockBackX"),
        i16("knockBackZ"), f32("facing"),
        Flags(">H", "chestHit", "hauberkHit", "legsHit", "feetHit", "helmetHit", "shieldHit",
              "capeHit", "weaponHit", "spellInterrupted")]),
    "AesEffectChangeMsg": Message(117, [msg_id()] + _entity_ref() + [
        f32("seconds"), u16("effect"), Text("text")]),
    # Chat, reputation, pf and skills.
    "AesChatRequestMsg": Message(95, [msg_id(), Text("text"), Text("whisperTarget"),
                                      Flags(">B", "globalChannel", "townChannel",
                                            "guildChannel", "partyChannel")]),
    "AesChatMsg": Message(96, [msg_id(), Text("text"), Text("sender"), Text("receiver"),
                               Flags(">B", "globalChannel", "townChannel", "guildChannel",
                                     "partyChannel", "whisper")]),
    "AesRepVoteMsg": Message(97, [msg_id(), Text("name"), u8("vote")]),
    "AesRepResponseMsg": Message(98, [msg_id(), u8("accepted"), f32("waitSeconds")]),
    "AesSetPfMsg": Message(100, [msg_id(), Text("text")]),
    "AesGetPfMsg": Message(101, [msg_id(), Text("text")]),
    "AesPfResponseMsg": Message(102, [msg_id(), Text("name"), Text("pf")]),
    "AesCheckRepMsg": Message(103, [msg_id()]),
    "AesCheckRepResponseMsg": Message(104, [msg_id(), i16("reputation")]),
    "AesRepChangedMsg": Message(105, [msg_id(), u8("increased")]),
    "AesCheckForPlayerMsg": Message(106, [msg_id(), Text("text")]),
    "AesPlayerConnectedMsg": Message(107, [msg_id(), Text("text")]),
    "AesSkillChangedMsg": Message(108, [msg_id(), u8("skill"), u8("value")]),
    "AesSkillDownChangedMsg": Message(109, [msg_id(), u8("skill")]),
    "AesSkillDownRequestMsg": Message(110, [msg_id(), u8("skill")]),
    # Equipment, inventory and stats.
    "AesWhInventoryMsg": Message(119, [msg_id(), List("items", ">B", 255, Nested("item"))]),
    "AesRestatRequestMsg": Message(120, [msg_id()] + [u8(n) for n in (
        "strength", "vitality", "dexterity", "intelligence", "magic", "charisma")]),
    "AesRestatMsg": Message(121, [msg_id()] + [u8(n) for n in (
        "strength", "vitality", "dexterity", "intelligence", "magic", "charisma")]),
    "AesEquipEndMsg": Message(122, [msg_id(), Array("pieceEndurance", ">H", 8)]),
    # The seven armour pieces in slot order, then the weapon.
    "AesEquipChangeMsg": Message(123, [msg_id(), Text("name")] + [
        Nested(n, ARMOR_RECORD_TYPES) for n in ARMOR_SLOTS] + [
        Nested("weapon", WEAPON_RECORD_TYPES)]),
    "AesRequestEquipMsg": Message(124, [msg_id(), u8("bagSlot")]),
    "AesEquipMsg": Message(125, [msg_id(), u8("bagSlot")]),
    "AesUnequipMsg": Message(126, [msg_id(), u8("equipSlot")]),
    "AesRequestOwnerUpdateMsg": Message(127, [msg_id()]),
    "AesOwnerUpdateMsg": Message(128, [msg_id(), Nested("player", PLAYER_RECORD_TYPES)]),
    "AesDropRequestMsg": Message(129, [msg_id(), u8("bagSlot"), Nested("item")]),
    "AesPickUpRequestMsg": Message(130, [msg_id(), f64("clientTime")]),
    # The ground grid.
    "AesGroundInfoMsg": Message(131, [msg_id(), GroundGrid()]),
    # Pick-up, ground items, trade, gifts, experience and consumption.
    "AesPlayerPickedUpMsg": Message(132, [msg_id(), Text("playerName")]),
    "AesPickUpResponseMsg": Message(133, [msg_id(), Flags(">B", "failed", "itemGone"),
                                          Text("text")]),
    "AesTradeRequestMsg": Message(136, [msg_id(),
                                        Flags(">B", "request", "accept", "cancel", "addItem"),
                                        Text("partnerName"), u64("bagSlot"),
                                        Group(_slot_item, Nested("item"))]),
    "AesTradeStatusMsg": Message(137, [msg_id(),
                                       Flags(">B", "leftAccepted", "rightAccepted", "closed"),
                                       Text("leftName"), Text("rightName"),
                                       Group(_has("closed"), Text("text")),
                                       Group(_has("closed", False),
                                             List("leftItems", ">B", 255, Nested("item")),
                                             List("rightItems", ">B", 255, Nested("item")))]),
    "AesGiveMsg": Message(138, [msg_id(), Text("recipientName"), u64("bagSlot"),
                                Nested("item")]),
    "AesExpMsg": Message(139, [msg_id(), i64("experience")]),
    "AesConsumeRequestMsg": Message(140, [msg_id(), u8("bagSlot"), Nested("item"),
                                          Vec3Parts("target", "xz", ">d"), u8("otherBagSlot"),
                                          f64("clientTime")]),
    "AesConsumeResponseMsg": Message(141, [msg_id(), u8("bagSlot"), BoolByte("used", "nonzero"),
                                           Text("itemName"),
                                           Group(_has("used", False), Text("reason"))]),
    "AesPgpMsg": Message(142, [msg_id(), f32("seconds")]),
    "AesDropItemMsg": Message(167, [msg_id(), Nested("item"), Vec3Parts("position", "xz", ">d")]),
    # Shops, repairs, sales, the warehouse, spells and towns.
    "AesShopListRequestMsg": Message(143, [msg_id(),
                                           Flags(">B", "kind1", "kind2", "kind3", "kind4"),
                                           f64("clientTime")]),
    "AesShopListMsg": Message(144, [msg_id(), List("entries", ">H", 1000, u8("itemKind"),
                                                   u16("itemId"))]),
    # female reads by the rule of the bools no reader names: non-zero.
    "AesPurchaseRequestMsg": Message(145, [msg_id(), u8("itemKind"), u16("itemId"), u16("count"),
                                           BoolByte("female", "nonzero"), f64("clientTime")]),
    "AesPurchaseResponseMsg": Message(146, [msg_id(), BoolByte("succeeded", "nonzero"),
                                            Text("text")]),
    "AesRepairRequestMsg": Message(147, [msg_id(), BoolByte("all", "nonzero"), u8("bagSlot"),
                                         f64("clientTime")]),
    "AesRepairResponseMsg": Message(148, [msg_id(), BoolByte("repaired", "nonzero")]),
    "AesSellRequestMsg": Message(149, [msg_id(), List("bagSlots", ">B", 50, u8("bagSlot"),
                                                      write_cap=10), f64("clientTime")]),
    "AesSellResponseMsg": Message(150, [msg_id(), List("texts", ">B", 255, Text("text"),
                                                       write_cap=10)]),
    "AesWhTransactionMsg": Message(151, [msg_id(), u8("warehouseIndex"), u8("bagSlot"),
                                         u64("amount"), f64("clientTime")]),
    "AesSpellListMsg": Message(152, [msg_id(), List("spellIds", ">H", 65535, u16("spellId"))]),
    "AesSpellRequestMsg": Message(153, [msg_id(), u16("spellId"), f64("clientTime")]),
    "AesSpellResponseMsg": Message(154, [msg_id(), u16("spellId")]),
    "AesCitizenshipRequestMsg": Message(155, [msg_id(), u8("town")]),
    "AesCitizenshipResponseMsg": Message(156, [msg_id(), Text("playerName"), u8("town")]),
    # Guilds.
    "AesCreateGuildMsg": Message(157, [msg_id(), Text("guildName"), Text("playerName")]),
    "AesCreateGuildRespMsg": Message(158, [msg_id(), Text("guildName"), Text("playerName"),
                                           BoolByte("created", "nonzero"), Text("reason")]),
    "AesDisbandGuildMsg": Message(159, [msg_id(), Text("guildName")]),
    "AesJoinGuildRequestMsg": Message(160, [msg_id(), Text("entityName"), Text("otherName"),
                                            Text("requesterName")]),
    "AesJoinGuildResponseMsg": Message(161, [msg_id(), Text("guildName"), Text("playerName"),
                                             BoolByte("accepted", "nonzero"), Text("reason")]),
    "AesKickGuildMemberMsg": Message(162, [msg_id(), Text("guildName"), Text("memberName")]),
    "AesGetGuildMembersMsg": Message(163, [msg_id(), Text("guildName"), Text("playerName")]),
    "AesGuildMembersMsg": Message(164, [msg_id(), Text("guildName"),
                                        List("memberNames", ">H", 65535, Text("memberName"))]),
    # Greeting, crafting, fishing, summons, revival, kills, special skills,
    # footprints and pretending.
    "AesGreetMsg": Message(165, [msg_id()] + _entity_ref() + [
        f32("facing"), f64("duration"), f64("clientTime")]),
    "AesCritChangeMsg": Message(168, [msg_id(), u8("criticalAttacks")]),
    "AesManuMsg": Message(169, [msg_id(), Flags(">B", "start", "created", "male"),
                                u16("recipeId"), u8("gemBagSlot"), f64("clientTime"),
                                Text("text")]),
    "AesAlchemyMsg": Message(170, [msg_id(), Flags(">B", "start", "created"), u16("recipeId"),
                                   f64("clientTime"), Text("text")]),
    "AesFishingMsg": Message(171, [msg_id(), Flags(">B", "start"), Vec3Parts("spot", "xz", ">d"),
                                   u8("extraWait"), f64("clientTime"), Text("text")]),
    "AesSummonCmdMsg": Message(172, [msg_id(),
                                     Choice("target", "free", "follow", "hold", "kill"),
                                     Group(_has("target"), Text("targetName"))]),
    "AesReviveMsg": Message(173, [msg_id(), BoolByte("accept", "nonzero")]),
    "AesPlayerKillMsg": Message(174, [msg_id(), Text("victimName"),
                                      BoolByte("killFlag", "equals1")]),
    "AesSpecialUseMsg": Message(178, [msg_id(), Text("playerName"), u16("activeSeconds")]),
    "AesFootstepMsg": Message(182, [msg_id(), Vec3Parts("from", "xz", ">d"),
                                    Vec3Parts("to", "xz", ">d"), f64("duration")]),
    "AesPretendMsg": Message(186, [msg_id(), Flags(">B", "pretending", "failed"), i16("tileX"),
                                   i16("tileZ"), f64("clientTime")]),
    "AesRecallFromDeathMsg": Message(187, [msg_id()]),
    # Administrator commands and teleport.
    "AesTeleportRequestMsg": Message(185, [msg_id(), u16("number1"), u16("number2"),
                                           u16("number3")]),
    "AesAdminUnlockMsg": Message(190, [msg_id(), u64("targetId")]),
    "AesAdminMsg": Message(191, [msg_id(), Flags(">B", "hp", "mp", "sp", "invisible",
                                                 "critical")]),
    "AesAdminCreateMsg": Message(195, [msg_id(), u64("number1"), u8("number2"), u16("number3"),
                                       u8("number4"), f32("number5"), u8("number6"),
                                       f32("number7"), u8("number8")]),
    "AesAdminKickMsg": Message(196, [msg_id(), Text("playerName"), Text("detail"),
                                     Text("resultText")]),
    "AesAdminBanMsg": Message(197, [msg_id(), Text("playerName"), BoolByte("ban", "nonzero"),
                                    Text("detail"), Text("resultText")]),
    "AesAdminNameChangeMsg": Message(198, [msg_id(), Text("oldName"), Text("newName"),
                                           Text("detail"), Text("resultText")]),
    "AesAdminTrackMsg": Message(202, [msg_id(), Text("playerName")]),
    # Parties and quests.
    "AesPartyMsg": Message(200, [msg_id(), Flags(">B", "invite", "accept", "withdraw", "kick"),
                                 Text("playerName")]),
    "AesPartyListMsg": Message(201, [msg_id(), u32("partyId"), Text("text"),
                                     List("members", ">B", 255, Text("memberName"),
                                          u8("hpLevel"), u8("mpLevel"), u8("spLevel"))]),
    "AesPartyVitalMsg": Message(203, [msg_id(), Text("memberName"), u8("hpLevel"),
                                      u8("mpLevel"), u8("spLevel")]),
    "AesQuestListMsg": Message(207, [msg_id(), List("quests", ">I", 0xFFFFFFFF,
                                                    Nested("quest"))]),
    "AesQuestRequestMsg": Message(208, [msg_id(), u32("questId"),
                                        Flags(">B", "accept", "takeRewards", "abandon"),
                                        u8("rewardChoice")]),
    "AesQuestsUpdateMsg": Message(209, [msg_id(),
                                        Interleaved(Array("completedQuests", ">B", 100),
                                                    Array("pendingQuests", ">B", 100)),
                                        Interleaved(Array("activeQuestIds", ">H", 5),
                                                    Array("activeQuestProgress", ">H", 5)),
                                        u8("dailyQuestCount")]),
})


def pack(cls, values):
    """The payload of a message as a Writer (placeholders left in place)."""
    w = Writer()
    pack_fields(w, CLASSES[cls].fields, values)
    return w


def record(cls, payload):
    """The whole record: type, payload length, payload."""
    return struct.pack(">QQ", CLASSES[cls].type, len(payload)) + payload


def unpack(cls, rtype, payload, lines=None):
    """The fields read from a payload, or None when the message does not
    read: another type (only the low 32 bits count), a payload that ends
    early, a length out of range or a refused nested record. Bytes after the
    last field are ignored. The lines the reader prints go to lines."""
    msg = CLASSES[cls]
    if rtype & 0xFFFFFFFF != msg.type:
        return None
    r = Reader(payload)
    values = {}
    try:
        read_fields(r, msg.fields, values)
    except Short:
        return None
    finally:
        if lines is not None:
            lines.extend(r.lines)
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


# ---- decoding whole records: the one decoder of the Python peers


class Undecodable(Exception):
    """A record that decodes to no message; the text says why."""


HEADER = 16


def decode(data):
    """One serialised record (16-byte header, then the payload) as its class
    name and field values, read as the client's reader of that class reads
    them: only the low 32 bits of the type count, fields a message does not
    carry (an optional part left out) are missing from the values, and bytes
    after the last field are ignored. Raises Undecodable when the bytes are
    not one whole record, no message class has its type, or the class does
    not read its payload."""
    data = bytes(data)
    if len(data) < HEADER or struct.unpack(">Q", data[8:16])[0] != len(data) - HEADER:
        raise Undecodable("not a record")
    rtype = struct.unpack(">Q", data[:8])[0]
    cls = class_of(rtype & 0xFFFFFFFF)
    if cls is None:
        raise Undecodable("no message type %d" % rtype)
    values = unpack(cls, rtype, data[HEADER:])
    if values is None:
        raise Undecodable("%s does not read" % cls)
    return cls, values


def decode_text(data):
    """decode as one line of text, "CLASS name=value ...": exactly what pack
    takes (peer.py's pack command, pack(cls, parse_fields(cls, ...))), every
    field the record carries in wire order. Packing the text again gives the
    record back for every record pack writes; NaN floats come back as the
    one NaN Python writes."""
    cls, values = decode(data)
    fields = format_fields(cls, values)
    return cls + (" " + fields if fields else "")


def entity_ref(rec):
    """The entity ref of the creature a record holds, (name, entityId): an
    NPC record begins with its u32 id, every player record with its name
    (a u32 length and the bytes); a player answers to its name (id
    PLAYER_ID), an NPC to its id (empty name). Raises Undecodable for a
    record of another type or too short for its first field."""
    r = Reader(rec.payload)
    try:
        if rec.type == NPC_RECORD_TYPE:
            return "", r.unpack(">I")
        if rec.type in PLAYER_RECORD_TYPES:
            values = {}
            Text("name").read(r, values)
            return values["name"], PLAYER_ID
    except Short:
        raise Undecodable("record %d ends before its entity ref" % rec.type)
    raise Undecodable("record %d holds no creature" % rec.type)


def check_decoder(golden_path):
    """The decoder against every row of the golden table (see make_golden.py)
    whose payload has no world placeholder: a row that reads decodes to text
    of its class that packs again (for the rows pack writes, back to the
    row's payload); a row that does not read does not decode; bytes that are
    no record or no message do not decode. Returns the number of rows
    checked; raises AssertionError on the first row that disagrees."""
    checked = 0
    with open(golden_path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cls, case, _, payload_hex, result, _, marks = line.rstrip("\n").split("\t")
            if "{@" in payload_hex:
                continue
            where = "%s %s" % (cls, case)
            rec = record(cls, b"" if payload_hex == "-" else bytes.fromhex(payload_hex))
            if result != "ok":
                try:
                    decode(rec)
                except Undecodable:
                    checked += 1
                    continue
                raise AssertionError(where + ": decodes, the table says it does not read")
            text = decode_text(rec)
            name, _, fields = text.partition(" ")
            assert name == cls, "%s: decodes as %s" % (where, name)
            again = record(cls, pack(cls, parse_fields(cls, fields)).bytes_with(None))
            # A record pack does not write (edited bytes, a list longer than
            # the writer's cap) need not come back; its text must still pack.
            if "unpack-only" not in marks.split(","):
                assert again == rec, "%s: %r packs to %s" % (where, text, again.hex())
                assert decode_text(again) == text, "%s: %r decodes otherwise" % (where, text)
            checked += 1
    for bad, why in ((b"", "not a record"), (bytes(15), "not a record"),
                     (struct.pack(">QQ", 205, 2), "not a record"),
                     (struct.pack(">QQ", 10, 0), "no message type 10"),
                     (struct.pack(">QQ", 205, 0), "InitLoadMsg does not read")):
        try:
            decode(bad)
        except Undecodable as e:
            assert str(e) == why, "%s: %s, wants %s" % (bad.hex(), e, why)
        else:
            raise AssertionError(bad.hex() + " decodes")
    return checked


assert len(TYPES) == 141 and not RESERVED & {t for t, _ in TYPES}
assert sorted(CLASSES) == sorted(c for _, c in TYPES)
assert not RECORD_TYPES & {t for t, _ in TYPES}
assert all(CLASSES[c].type == t for t, c in TYPES if c in CLASSES)


if __name__ == "__main__":
    # messages.py --check-decoder [GOLDEN]: check_decoder on the committed
    # golden table (or the one given).
    import os
    import sys
    if sys.argv[1:2] != ["--check-decoder"]:
        sys.exit("usage: messages.py --check-decoder [GOLDEN_TABLE]")
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "net",
                           "golden", "messages.tsv")
    n = check_decoder(sys.argv[2] if len(sys.argv) > 2 else default)
    print("decoder agrees with %d golden rows" % n)
