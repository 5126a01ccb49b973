#!/usr/bin/python3
"""Writes the golden table of the message layer, tests/net/golden/messages.tsv,
from the peer's own codec (messages.py), and checks every row against that
codec before writing it.

One row per case, tab-separated:
    class   case   fields   payload   result   read   marks
fields: the values packed, by their wire names, in the text form of
messages.py ("-": none). payload: the payload bytes in hex ("-": none); {@kind:name} stands for a
world record that the C++ test writes with the world model's writers on its
small fixtures. result: ok or fail, what unpack of the payload gives. read:
the fields whose values after unpack differ from those packed ("-": none).
marks ("-": none), comma-separated:
    unpack-only         the payload is not what pack writes (bytes edited,
                        or a record no object can write); only unpack is
                        checked
    prefix-ok-from=N    strict prefixes of at least N bytes unpack too
    stderr=TEXT         unpack writes this line on standard error
    kept=FIELD:N        after the failed unpack the first N elements of the
                        list FIELD equal those given
    player              needs the world model's players

Also writes tests/net/golden/types.tsv: the type number and class name of
every message class.

Usage: make_golden.py [--check] [--seeds DIR]
  --check      compare with the committed files instead of writing them;
               exits 1 and shows the first difference when they differ
  --seeds DIR  also write each readable payload as a seed of the message
               fuzz target: one byte of type, then the payload
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import messages as m  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE = os.path.join(ROOT, "tests", "net", "golden", "messages.tsv")
TYPES_TABLE = os.path.join(ROOT, "tests", "net", "golden", "types.tsv")

# Fixed keys: an AES key record (a u64 length of 32, then the bytes 1 to 32)
# and a 2048-bit public key record (a u32 DER length, then the DER).
AES_KEY = m.Rec(11, struct.pack(">Q", 32) + bytes(range(1, 33)))
DER = bytes.fromhex("30820122300d06092a864886f70d01010105000382010f003082010a0282010100c2d06f32e5f8b2913b82ca5f0143ff1ff31c4f528d77b8e22cb14731b5251742a3de3b63fc320f8115876620e9f8353b32ca2528e9e20abcd70e63d6e04814755145c050900bfc4e205d46e332bbfa67e46260e05720b1c57d47ef4ccb77cb2e505c497fc083429f0f25dda1ab1fa75c3dfe216fdd2c97edc1748a54f7f86e0331d0398da12da9303b8759dcb5b1a5bf0f008ff88a458e1d4ba1eb54ed0f4d936bf2c0c1eb342d730f0e2f9422955963a1110b3656b19b6577c20b68e9a0b4e6b109a8e2e37ace75481fdaf89b7b651060588a34ecc47c8f402dd76260f8c627b8cb0ff45abd8fb7be23e2c48c5128b34e7584de4560d81c1d93b6bcbca1c4790203010001")
PUBLIC_KEY = m.Rec(10, struct.pack(">I", len(DER)) + DER)
DIGEST = bytes(range(0xA0, 0xC0))

ANN = m.Placeholder("owner51", "ann")
BOB = m.Placeholder("owner51", "bob")
NPC_RECORD = m.Rec(86)


def main_values():
    """Per class, a case in which every field holds a distinct value that no
    default has."""
    return {
        "RsaLoginInitMsg": dict(versionMajor=2, versionMinor=6, versionPatch=7,
                                contentDigest=DIGEST, clientKey=PUBLIC_KEY),
        "RsaLoginAckMsg": dict(sessionKey=AES_KEY, port=11016, readyText="ready-7",
                               readyNumber=4242),
        "AesLoginInfoMsg": dict(userName="ann", password="s3cret!"),
        "RsaCreateAcctInitMsg": dict(versionMajor=2, versionMinor=6, versionPatch=7,
                                     clientKey=PUBLIC_KEY, accountName="annacct",
                                     password="pw-1", email="ann@example.org",
                                     secretQuestion="first pet?", secretAnswer="rex"),
        "RsaCreateAcctInitRespMsg": dict(success=True, text="check your e-mail"),
        "RsaCreateAcctRobotCheckMsg": dict(code="A1B2C3"),
        "AesLoginRespMsg": dict(serverVersionMajor=3, serverVersionMinor=1,
                                serverVersionPatch=4, success=True, failureText="fail-text",
                                noticeText="Maintenance at 5", characters=[ANN, BOB]),
        "AesCreateCharacterMsg": dict(name="Ann", gender=1, skinColour=3, hairStyle=4,
                                      hairColour=5, underwearColour=6, strength=11,
                                      vitality=12, dexterity=13, magic=14, intelligence=15,
                                      charisma=16),
        "AesDeleteCharRequestMsg": dict(name="Bob"),
        "AesLogoutMsg": dict(),
        "AesChangePasswordMsg": dict(currentPassword="old-pw", newPassword="new-pw"),
        "AesStartMsg": dict(name="Ann"),
        "AesForceLogoutMsg": dict(id=77),
        "AesLogoutNoticeMsg": dict(id=12, seconds=30.0),
        "AesChatDistributeMsg": dict(id=99, text1="t1", text2="t2", flag1=1, flag2=2,
                                     text3="t3", number=123456, text4="t4"),
        "AesPendingShutdownMsg": dict(id=5, text="Servers restart in 5 minutes"),
        "MultiClientMsg": dict(ownName="Ann", otherName="Bob"),
        "AesSteamLoginMsg": dict(ticket=bytes(range(0x40, 0x58)), steamId=76561197960265728),
        "InitLoadMsg": dict(versionMajor=2, versionMinor=6, versionPatch=7, text="GAME OVER",
                            loaded=True, steamId=76561197960265729),
        "AckMsg": dict(text="created"),
        "NakMsg": dict(id=7, text="already logged in"),
        "AckIdMsg": dict(ackedId=7),
        "AesGameInitMsg": dict(id=14, timeOfDay=43200.5, clockSpeed=12.0, morningStart=5,
                               morningLength=2, eveningStart=19, eveningLength=3,
                               dailyQuestLimit=4, interfaceValue1=8, interfaceValue2=9,
                               baseLight=0.25, lightAmplitude=0.625, rainLevel=0.5,
                               wind=(1.5, -0.75, 2.0), player=ANN),
        "AesRainChangeMsg": dict(id=21, rainLevel=0.75, wind=(0.1, -2.5, 3.75)),
        "AesPingMsg": dict(time=1234.5, activityWord=0x0123456789ABCDEF),
        "AesLogoutRequestMsg": dict(id=31),
        "AesStopLogoutRequestMsg": dict(id=32),
        "AesLogoutStoppedMsg": dict(id=33),
        "AesReadyForInitMsg": dict(id=1, initText="ready-7", initNumber=4242),
        "AesHandoverMsg": dict(id=8, serverAddress="127.0.0.1", serverPort=11015, mapId=12,
                               notice="Welcome to town", initText="init-3", initNumber=77,
                               handoverStamp=1024.25),
        "AesPopupMsg": dict(id=4, text="Hello"),
        "AesPvpCapeMsg": dict(id=9, position=(100.5, 0.0, -42.25), holderName="Ann",
                              damageFactor=1.5, damageBonus=12),
        "AesHeroCapeMsg": dict(id=10, damageFactor=2.25, damageBonus=30, requiredKills=500),
        "AesPurchaseHeroGearMsg": dict(id=11, purchase=True),
        "AesReqUpgradeMsg": dict(id=12, bagSlot=17),
        "AesUpgradeResponseMsg": dict(id=13, upgraded=True, text="Upgraded!"),
    }


class Case:
    def __init__(self, cls, name, values, result="ok", edit=None, read=None, marks=()):
        self.cls, self.name, self.values, self.result = cls, name, values, result
        self.edit, self.read, self.marks = edit, dict(read or {}), list(marks)
        if edit is not None:
            self.marks.insert(0, "unpack-only")
        if needs_player(cls):
            self.marks.append("player")


def needs_player(cls):
    return cls in ("AesLoginRespMsg", "AesGameInitMsg")


def with_(base, **changes):
    values = dict(base)
    values.update(changes)
    return values


def set_byte(offset_from_end, value):
    def edit(payload):
        b = bytearray(payload)
        b[len(b) - offset_from_end] = value
        return bytes(b)
    return edit


def cut(n):
    return lambda payload: payload[:-n]


def cases():
    main = main_values()
    out = [Case(cls, "main", values) for cls, values in main.items()]
    init = main["InitLoadMsg"]
    out += [
        Case("AesStartMsg", "name100", dict(name="n" * 100)),
        Case("AesStartMsg", "name101", dict(name="n" * 101), "fail"),
        Case("AesPopupMsg", "text1000", with_(main["AesPopupMsg"], text="p" * 1000)),
        Case("AesPopupMsg", "text1001", with_(main["AesPopupMsg"], text="p" * 1001), "fail"),
        Case("RsaLoginInitMsg", "digest0", with_(main["RsaLoginInitMsg"], contentDigest=b""),
             "fail"),
        Case("RsaLoginInitMsg", "digest33",
             with_(main["RsaLoginInitMsg"], contentDigest=DIGEST + b"\xC0"), "fail"),
        Case("AesSteamLoginMsg", "ticket5000",
             with_(main["AesSteamLoginMsg"], ticket=b"\x5A" * 5000)),
        Case("AesSteamLoginMsg", "ticket5001",
             with_(main["AesSteamLoginMsg"], ticket=b"\x5A" * 5001), "fail"),
        Case("AesSteamLoginMsg", "ticket0", with_(main["AesSteamLoginMsg"], ticket=b""), "fail"),
        Case("InitLoadMsg", "noSteamId", init, edit=cut(8),
             read=dict(steamId=0x1D01D01D01D01D)),
        Case("InitLoadMsg", "loaded2", init, edit=set_byte(9, 2), read=dict(loaded=False)),
        Case("InitLoadMsg", "loaded3", with_(init, loaded=False), edit=set_byte(9, 3),
             read=dict(loaded=True)),
        Case("RsaCreateAcctInitRespMsg", "success2", main["RsaCreateAcctInitRespMsg"],
             edit=lambda p: b"\x02" + p[1:]),
        Case("AckMsg", "empty", dict(text="")),
        Case("AesLoginRespMsg", "noCharacters",
             with_(main["AesLoginRespMsg"], characters=[])),
        Case("AesLoginRespMsg", "secondRefused",
             with_(main["AesLoginRespMsg"], characters=[ANN, NPC_RECORD, BOB]), "fail",
             edit=lambda p: p,
             marks=["stderr=login resp: failed to load p #1", "kept=characters:1"]),
        Case("AesGameInitMsg", "npcRecord", with_(main["AesGameInitMsg"], player=NPC_RECORD),
             "fail", edit=lambda p: p),
        Case("AesHandoverMsg", "port1835", with_(main["AesHandoverMsg"], serverPort=1835)),
        Case("AesUpgradeResponseMsg", "upgraded2", with_(main["AesUpgradeResponseMsg"],
                                                         upgraded=False),
             edit=set_byte(len("Upgraded!") + 5, 2)),
        Case("AesReadyForInitMsg", "emptyText", dict(id=0, initText="", initNumber=4242)),
    ]
    for c in out:
        if c.cls == "AesRainChangeMsg":
            c.read = dict(wind=(0.10000000149011612, -2.5, 3.75))
        if c.cls == "InitLoadMsg" and c.result == "ok":
            # A Steam ID cut short reads as missing: every prefix from the
            # one without it on still reads.
            full = len(m.pack("InitLoadMsg", c.values).bytes_with(None))
            c.marks.append("prefix-ok-from=%d" % (full - 8))
    return out


def stand_in(placeholder):
    """The opaque record the peer's checks use for a world placeholder."""
    return m.Rec(51, placeholder.name.encode()).encode()


def resolve(v):
    if isinstance(v, m.Placeholder):
        return m.Rec(51, v.name.encode())
    if isinstance(v, list):
        return [resolve(e) for e in v]
    return v


def payload_of(case):
    w = m.pack(case.cls, case.values)
    if case.edit is None:
        return w.hex(), w.bytes_with(stand_in)
    # Edits apply to the bytes; the world placeholders keep their places.
    plain = w.bytes_with(stand_in)
    edited = case.edit(plain)
    if edited == plain:
        return w.hex(), edited
    if any(isinstance(p, m.Placeholder) for p in w.parts):
        raise SystemExit("%s %s: cannot edit around placeholders" % (case.cls, case.name))
    return edited.hex(), edited


def expected_after_read(case):
    values = {n: resolve(v) for n, v in case.values.items()}
    values.update({n: resolve(v) for n, v in case.read.items()})
    return values


def check(case, payload):
    """The peer's codec agrees with the row: fails loudly otherwise."""
    msg = m.CLASSES[case.cls]
    where = "%s %s" % (case.cls, case.name)
    got = m.unpack(case.cls, msg.type, payload)
    if (got is not None) != (case.result == "ok"):
        raise SystemExit(where + ": unpack gives " + ("ok" if got else "fail"))
    if m.unpack(case.cls, msg.type | 1 << 32, payload) != got:
        raise SystemExit(where + ": a type differing above bit 31 reads otherwise")
    other = 43 if msg.type != 43 else 42
    if m.unpack(case.cls, other, payload) is not None:
        raise SystemExit(where + ": another type reads")
    if got is None:
        return
    want = expected_after_read(case)
    for n in msg.names():
        if not m.same_values(got[n], want.get(n, got[n])) or n not in want and n != "id":
            raise SystemExit("%s: field %s reads %r, wants %r" % (where, n, got[n], want.get(n)))
    if m.unpack(case.cls, msg.type, payload + b"\xA5\x5A\x00") != got:
        raise SystemExit(where + ": trailing bytes change the result")
    ok_from = next((int(k[len("prefix-ok-from="):]) for k in case.marks
                    if k.startswith("prefix-ok-from=")), len(payload))
    for n in range(len(payload)):
        if (m.unpack(case.cls, msg.type, payload[:n]) is not None) != (n >= ok_from):
            raise SystemExit("%s: the prefix of %d bytes reads otherwise" % (where, n))


def rows():
    out = []
    for case in cases():
        hexed, payload = payload_of(case)
        check(case, payload)
        read = m.format_fields(case.cls, case.read) if case.read else "-"
        out.append([case.cls, case.name, m.format_fields(case.cls, case.values) or "-",
                    hexed or "-", case.result, read, ",".join(case.marks) or "-"])
        out[-1].append(payload)
    return out


def table_text(table_rows):
    lines = ["# class\tcase\tfields\tpayload\tresult\tread\tmarks (written by"
             " tests/peer/make_golden.py)"]
    lines += ["\t".join(r[:7]) for r in table_rows]
    return "\n".join(lines) + "\n"


def types_text():
    return "".join("%d\t%s\n" % (t, c) for t, c in m.TYPES)


def compare(path, text):
    with open(path) as f:
        old = f.read()
    if old == text:
        return True
    for i, (a, b) in enumerate(zip(old.splitlines(), text.splitlines())):
        if a != b:
            print("%s:%d differs:\n  committed: %s\n  generated: %s" % (path, i + 1, a[:300],
                                                                        b[:300]))
            return False
    print("%s: %d lines committed, %d generated" % (path, len(old.splitlines()),
                                                     len(text.splitlines())))
    return False


def main(argv):
    table_rows = rows()
    outputs = [(TABLE, table_text(table_rows)), (TYPES_TABLE, types_text())]
    if "--check" in argv:
        same = all([compare(p, t) for p, t in outputs])
        print("golden tables are current" if same else
              "golden tables differ: run tests/peer/make_golden.py and review the change")
        return 0 if same else 1
    for path, text in outputs:
        with open(path, "w") as f:
            f.write(text)
    if "--seeds" in argv:
        folder = argv[argv.index("--seeds") + 1]
        os.makedirs(folder, exist_ok=True)
        for r in table_rows:
            if r[4] == "ok" and "player" not in r[6]:
                with open(os.path.join(folder, "%s-%s" % (r[0], r[1])), "wb") as f:
                    f.write(bytes([m.CLASSES[r[0]].type]) + r[7])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
