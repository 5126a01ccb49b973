#!/usr/bin/python3
"""A stand-in game server for the client's game session tests.

Built on the peer's layers (peer.py: frames, AES) and codec (messages.py), so
what the client's session sends is read, and what it receives is written, by
code that is not the client's. It binds two UDP sockets on 127.0.0.1, the
first and the second game server (1 and 2), and on command a third (3), a
stranger sending from a port the client was never told of. It only ever
sends to 127.0.0.1.

    game_server.py KEY_HEX [SEED]

KEY_HEX is the 32-byte AES session key; SEED (default 1) seeds the simulated
loss, duplication and reordering and the garbage bytes, so a run repeats.

What it does by itself:
- reassembles the client's messages from their frames, keyed by socket,
  client port and message number, so fragments of different messages may
  interleave; its own frames take numbers from its own counter;
- gives every numbered message it sends the next id of the sending socket
  (each socket counts from 1, as a fresh server does) and sends it again
  every resend interval until the client's AckIdMsg for that id arrives on
  that socket, at most the resend bound times;
- answers every client message that carries an id (all requests) with an
  AckIdMsg from the socket that received it to the port it came from,
  unless acks are off;
- answers the client's plain AesReadyForInitMsg with a numbered
  AesGameInitMsg holding the player record of the init file (default
  content/records/ann.51.rec), once per ready id and socket, after its ack;
  while told to stay silent it neither acknowledges nor answers a ready;
- remembers every client message it handled, for the queries below;
- sends to the client's last address: the source port of the last whole
  message it handled, or the port set with "client".

Commands, one a line on stdin; each answer is one line on stdout beginning
with "ok", "fail" or "timeout". The first line it writes is "ok PORT1 PORT2".
S names a socket: 1, 2 or 3 (default 1). A CLASS and its fields are written
as messages.py writes them ("AesChatMsg text=\"hi\" globalChannel=1").
    ports                        ok PORT1 PORT2 [PORT3]
    client PORT                  the client's address is 127.0.0.1:PORT
    stranger                     opens socket 3: ok PORT3
    send [from=S] [plain] [once] CLASS fields...
                                 packs and sends one message, AES unless
                                 plain; numbered (id given here, resent
                                 until acknowledged) unless once or the
                                 class has no id: ok ID ("-" for no id);
                                 a ping: send AesPingMsg time=75.5
    handover [from=S] TO MAP STAMP [fields...]
                                 a numbered AesHandoverMsg naming socket TO
                                 (127.0.0.1 and its port), map id MAP and
                                 stamp STAMP; more AesHandoverMsg fields
                                 may follow: ok ID
    nak [from=S] TEXT            a plain NakMsg (id 0) with the rest of the
                                 line as its text
    garbage [from=S] [framed|aes] HEX|N
                                 the bytes (N: N seeded random bytes) as one
                                 datagram as they are, framed as one
                                 message, or framed through the AES layer
                                 (bytes that are no record decrypt to type
                                 40 in the client)
    lossy in|out|both [loss=P] [dup=P] [reorder=SECONDS] [keep=N]
                                 impair what it receives or sends: each
                                 datagram is lost with probability P, else
                                 sent (handled) once more with probability
                                 dup, each copy delayed by a uniform time
                                 of up to SECONDS; with keep, the N-th copy
                                 of one received message always gets
                                 through; unnamed settings are 0
    acks on|off                  acknowledge client requests or not
    silent N                     stay silent for the next N ready messages
    init FILE|- [fields...]      the answer to a ready message: the player
                                 record file, or a kit record by its name
                                 ("edda.51": Edda and her 50 bag items),
                                 (- keeps it) and AesGameInitMsg fields
                                 other than id and player
    resend SECONDS TIMES         resend interval and bound (0.25 s, 20)
    count CLASS [from=S]         ok N: messages of the class handled
    sent CLASS [from=S]          ok N: messages of the class sent by
                                 send, the scripts and the server itself
                                 (pings, acks, inits), resends not counted
    resent [from=S]              ok N: resends of numbered messages
    values CLASS FIELD [from=S]  ok V1 V2 ...: the field of each, in order
    ids CLASS [from=S]           values CLASS id
    last CLASS [from=S]          ok CLASS fields...: the latest, decoded
    wait CLASS N SECONDS [from=S]
                                 runs until N of the class were handled:
                                 ok COUNT, or timeout COUNT
    pending [from=S]             ok ID ...: numbered messages not yet
                                 acknowledged, still being resent
    forget                       forgets the messages handled so far
    quit                         ends (so does end of input, or 120 s
                                 without a command)

Creatures. The server knows every creature whose record it was shown, by
the entity ref the record begins with (messages.entity_ref), the latest
record of a ref standing for it. REF names one: a record file (which makes
its creature known), id=N (an NPC) or name=TEXT (a player). A creature's
record is a record FILE as the record kit writes it, or TYPE (86, 15 or
118) and the record kit tool's fields ("name=\"Grey Wolf\" npcType=12
x=43 z=57"), written by that tool. The message scripts below are numbered
sends like send, answered "ok ID"; fields after their words are more fields
of the message, overriding what the script puts in.
    tool PATH                    the record kit's tool (eq_records_gen),
                                 for creatures given by TYPE and fields
    add [from=S] FILE|TYPE [fields...]
                                 AesAddEntityMsg of the creature's record,
                                 which becomes known: ok ID REF
    walk [from=S] REF X Z [fields...]
    run [from=S] REF X Z [fields...]
                                 AesWalkMsg or AesRunMsg of the creature to
                                 the point (X, Z), clientTime 0
    remove [from=S] REF          AesRemoveEntityMsg of the creature
    swing [from=S] [with] REF [fields...]
                                 AesSwingMsg of the creature, 0.5 s long;
                                 with: its known record travels along
    charge [from=S] [with] REF SPELL SECONDS [fields...]
                                 AesCastChargeMsg: the creature charges the
                                 spell for that long; with: its known
                                 record travels along (a player's of type
                                 118 or 15, or an NPC's)
    cast [from=S] REF SPELL [fields...]
                                 AesCastMsg: the creature casts the spell
                                 (from, to, groundSeconds, facing as fields)
    echo on|off                  answer the client's own walks and runs
                                 (empty name) or not (the default)
Items, shops, guilds, parties and quests. Every message of the client's
queues of those (the classes of the pump's queues 26 to 77) has a sample
here: values a server could send, built on the record and quest kits
(content/records, content/quests) and on the default init record's
character, Ann at her start tile (42, 57). A RECORD is a record file, or a
kit record by its name without ".rec" ("gold.20", "empty-cape.22"). These
scripts are numbered sends like send, answered "ok ID"; fields after their
words override what the script puts in (text form as for send).
    sample [from=S] CLASS [fields...]
                                 the class's sample (SAMPLES below), e.g.
                                 "sample AesPickUpResponseMsg" (the item
                                 is gone) or "sample AesExpMsg
                                 experience=-2"; NakMsg goes plain with
                                 id 0, as nak sends it
    grid [from=S] X Z W H [I=RECORD ...] [fields...]
                                 AesGroundInfoMsg of the W x H tiles from
                                 (X, Z), tile I (x-major from 0, z
                                 fastest) holding the RECORD and every
                                 other tile nothing; effects through
                                 cellEffects=[...]
    drop [from=S] RECORD X Z [fields...]
                                 AesDropItemMsg: the item lies at (X, Z)
    quests [from=S] [QUEST ...]  AesQuestListMsg of the quest kit's records
                                 in its list's order, or of those named
                                 ("quest101" or 101)
    equipchange [from=S] NAME [SLOT=RECORD ...] [fields...]
                                 AesEquipChangeMsg of the player NAME
                                 wearing the RECORDs in the slots named
                                 (chest hauberk legs feet helmet shield
                                 cape weapon), the empty piece (bare hand)
                                 in every other slot
    trade [from=S] LEFT RIGHT [left=RECORD,...] [right=RECORD,...] [fields...]
                                 AesTradeStatusMsg of the trade of LEFT and
                                 RIGHT offering those items; leftAccepted=1,
                                 rightAccepted=1 or closed=1 text="..." as
                                 fields
    npcs on|off                  at world entry, after the game init that
                                 answers a ready, also add the kit's
                                 keepers near Ann's start (NEAR_NPCS), who
                                 become known creatures (off by default)
    logout SECONDS|off           answer the client's logout request with an
                                 AesLogoutNoticeMsg of SECONDS, then after
                                 those seconds an AesForceLogoutMsg unless
                                 its stop request came first (answered by
                                 AesLogoutStoppedMsg); off (the default)
                                 leaves logout requests unanswered
    pings [from=S] SECONDS|off [fields...]
                                 from now on an AesPingMsg with the
                                 fields (time=1.0 unless given) every
                                 SECONDS, so a client in a long scripted run
                                 never hears nothing from its server for
                                 long; off (the default) stops them
    hostile start SEED SECONDS [rate=N] [first=INDEX] [skip=NAME,...]
                                 the hostile stream (below) for SECONDS
                                 at N items a second (20) from item INDEX
                                 (0), without the kinds or frame ways
                                 named (skip=claim-more,frame)
    hostile item SEED INDEX [skip=NAME,...]
                                 that one item now, as the stream sends it
    hostile status               ok running|done items=N replies=N
                                 maxgap=SECONDS gapstart=SECONDS
                                 gapitems=FIRST-LAST: items sent, the
                                 client's ping replies, the longest time
                                 without one since the start (to now while
                                 it runs), where it began and the items
                                 sent in it
    hostile stop                 ends the stream early: its status

What it does with creatures by itself:
- with echo on, a client AesWalkMsg or AesRunMsg of the own player is
  answered, after its ack and once per id and socket, by a numbered message
  of the same class naming the player of the init record at the step's
  destination and time: the server confirms the step;
- a client AesWhoIsMsg naming a known creature (by its name when it gives
  one, else by its id) is answered, after its ack and once per id and
  socket, by a numbered AesAddEntityMsg of its record; an unknown one only
  by the ack.

What it does with shops and guilds by itself, after the ack and once per
id and socket:
- a client AesShopListRequestMsg is answered by its kind: 1 and 2 by an
  AesShopListMsg (SHOP_LISTS: items, armour cut for a gender and armour
  that is not, weapons), 3 by the warehouse sample AesWhInventoryMsg, 4 by
  an AesSpellListMsg of SHOP_SPELLS;
- a client AesGetGuildMembersMsg by an AesGuildMembersMsg of its guild
  (Wardens when it names none) listing GUILD_MEMBERS.

The hostile stream, for a client in the world: every 1/N seconds an item,
and every 0.5 s a ping, from the socket the client listens to (game server
1 at first). Item I of seed SEED is about one class of what the client's
receive thread takes from a game server, class I modulo their number (all
but AesForceLogoutMsg, which ends the session), and does one seeded kind
of harm to it (HOSTILE_KINDS): every field at an extreme (NaN, infinities,
the ends of each integer range, empty, over-long and control-laden texts
that begin with FORGED, nested records cut, changed, of random bytes or of
another type, lists to 255 elements); a count or length that lies; the
payload cut short or extended; another type number, or no AES layer; the
frames abused (FRAME_WAYS: fragments shuffled, missing, repeated,
interleaved, indexes and counts beyond, bad checksums, bytes before and
after, two frames in one datagram, a frame claiming more than its
datagram, the three magic bytes alone, a bare header claiming 65,000
bytes, random and empty datagrams, a message over the client's size, a
stranger's port); a duplicate id; plain naks (never eleven "Fail34" in a
row); dialog-opening messages in bursts; the world entry repeated; or a
hand-over, to a port that opens only up to 2 s later, to the other game
socket or to the same one, after which the stream follows the client
there. The client's ping replies are timed for the status. An item is
reproducible from the seed and its index alone (but for the AES layer's
random IVs, and a hostile hand-over's stamp, which is taken from the
hand-overs before it).

Side channel: every datagram it handles or sends, or loses on purpose, is
also written to stdout as one line beginning with "dgram ", never as an
answer, in the order things happen:
    dgram DIR S PORT FRAME WHAT
DIR is in, out, in-lost (received, dropped by the simulated loss) or
out-lost (never sent); PORT the client's port; FRAME "NUMBER:INDEX/COUNT",
or "-" for a datagram that is no frame; WHAT is, for a frame that completes
a message, its layer and the message as peer.py unpack decodes it ("aes
CLASS fields", "plain CLASS fields", or "aes undecodable REASON HEX" /
"undecodable HEX" when it reads as no message), "fragment" for a frame that
does not complete one, "bad HEX" for a datagram that is no sound frame, and
for garbage sent "raw HEX", "framed HEX" or "aes garbage HEX". DIR item
is an item of the hostile stream, before its datagrams: FRAME "-", WHAT
"hostile SEED:INDEX KIND CLASS [WAY]"; each of its datagrams is an out
line whose WHAT begins with that text and ": ".
"""

import heapq
import os
import random
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time

import messages
from peer import IDLE_LIMIT_S, LOOPBACK, MAGIC, aes_decode, aes_encode, build_frame, cut_frames
from peer import parse_frame
from peer import Reassembly, record_ok, tohex, unhex

# One frame carries any message the server sends.
FRAGMENT = 65000
RESEND_INTERVAL_S = 0.25
RESEND_TIMES = 20
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                       "content")
KIT_RECORDS = os.path.join(CONTENT, "records")
KIT_QUESTS = os.path.join(CONTENT, "quests")
DEFAULT_RECORD = os.path.join(KIT_RECORDS, "ann.51.rec")
# A plausible day: noon, real-time clock, light ramps at 6 and 18 o'clock.
DEFAULT_INIT = {"timeOfDay": 43200.0, "clockSpeed": 1.0, "morningStart": 6, "morningLength": 2,
                "eveningStart": 18, "eveningLength": 2, "dailyQuestLimit": 3,
                "baseLight": 0.4, "lightAmplitude": 0.6}


def has_id(cls):
    return "id" in messages.CLASSES[cls].names()


def read_record_file(path):
    """A record file as the client saves it (16-byte header, payload) as a
    nested record."""
    with open(path, "rb") as f:
        data = f.read()
    rtype, n = struct.unpack(">QQ", data[:16])
    if n != len(data) - 16:
        raise ValueError("not one record: " + path)
    return messages.Rec(rtype, data[16:])


def record_arg(word):
    """The record a RECORD word names: a record file, or a record of the
    kit by its file name without ".rec"."""
    if os.path.isfile(word):
        return read_record_file(word)
    return read_record_file(os.path.join(KIT_RECORDS, word + ".rec"))


def kit_quests(words=()):
    """The quest kit's records in its list's order, or those the words name
    ("quest101" or 101), in their order."""
    if not words:
        with open(os.path.join(KIT_QUESTS, "quests.list")) as f:
            words = [line.strip() for line in f if line.strip()]
    return [read_record_file(os.path.join(KIT_QUESTS, (("quest" + w) if w.isdigit() else w)
                                          + ".rec")) for w in words]


def equip_values(name, worn):
    """AesEquipChangeMsg values of the player wearing worn (slot ->
    record), the empty piece in every other slot."""
    values = {slot: record_arg("empty-%s.22" % slot) for slot in messages.ARMOR_SLOTS}
    values.update(name=name, weapon=record_arg("bare-hand.38"))
    values.update(worn)
    return values


def init_record_path(word):
    """The player record file an init word names: a file, or a kit
    record by its name without ".rec"."""
    return word if os.path.isfile(word) else os.path.join(KIT_RECORDS, word + ".rec")


def grid_values(x, z, width, height, cells):
    """AesGroundInfoMsg values of width x height tiles from (x, z), the
    tiles of cells (tile index -> record) holding their records."""
    n = width * height
    if width < 1 or height < 1 or any(i < 0 or i >= n for i in cells):
        raise ValueError("no such grid or tile")
    return {"minX": x, "minZ": z, "maxX": x + width - 1, "maxZ": z + height - 1,
            "cellCount": n, "cellRecords": [cells.get(i, messages.Rec(0)) for i in range(n)],
            "cellEffects": [0] * n}


# The default init record's character and her start tile.
OWN_NAME = "Ann"
OWN_TILE = (42, 57)


def _own_point(dx=0.0, dz=0.0):
    return (OWN_TILE[0] + 0.5 + dx, 0.0, OWN_TILE[1] + 0.5 + dz)


def _quest_state():
    """Ann's quest state: quest 105 done, 101 and 104 under way."""
    completed = bytearray(100)
    completed[105 // 8] |= 1 << (105 % 8)
    return {"completedQuests": bytes(completed), "pendingQuests": bytes(100),
            "activeQuestIds": [101, 104, 0xFFFF, 0xFFFF, 0xFFFF],
            "activeQuestProgress": [3, 1, 0, 0, 0], "dailyQuestCount": 1}


# A sample of every class of the queues 26 to 77: a function of the server
# giving the values (records are read when a sample is sent, so a missing
# kit fails the command, not the server).
SAMPLES = {
    "AesWhInventoryMsg": lambda g: {"items": [record_arg(n) for n in (
        "gold.53", "chain-mail.54", "long-sword.62", "red-potion.52")]},
    "AesRestatMsg": lambda g: {"strength": 55, "vitality": 40, "dexterity": 30,
                               "intelligence": 15, "magic": 15, "charisma": 12},
    "AesEquipEndMsg": lambda g: {"pieceEndurance": [100] * 8},
    "AesEquipChangeMsg": lambda g: dict(
        {slot: record_arg("empty-%s.22" % slot) for slot in messages.ARMOR_SLOTS},
        name="Dain", chest=record_arg("chain-mail.22"), weapon=record_arg("long-sword.38")),
    "AesEquipMsg": lambda g: {"bagSlot": 7},
    "AesUnequipMsg": lambda g: {"equipSlot": 5},
    "AesOwnerUpdateMsg": lambda g: {"player": read_record_file(g.init_record)},
    "AesGroundInfoMsg": lambda g: grid_values(OWN_TILE[0] - 1, OWN_TILE[1] - 1, 3, 3, {
        0: record_arg("red-potion.18"), 4: record_arg("long-sword.38")}),
    "AesDropItemMsg": lambda g: {"item": record_arg("gold.20"), "position": _own_point()},
    "AesPickUpResponseMsg": lambda g: {"itemGone": True},
    "AesPlayerPickedUpMsg": lambda g: {"playerName": "Dain"},
    "AesTradeStatusMsg": lambda g: {"leftName": OWN_NAME, "rightName": "Dain",
                                    "leftItems": [record_arg("red-potion.52")],
                                    "rightItems": [record_arg("gold.53")]},
    "AesExpMsg": lambda g: {"experience": 100},
    "AesConsumeResponseMsg": lambda g: {"bagSlot": 0, "used": True, "itemName": "Red Potion"},
    "AesPgpMsg": lambda g: {"seconds": 600.0},
    "AesShopListMsg": lambda g: {"entries": [[0, 4], [0, 6], [1, 10], [2, 1004]]},
    "AesPurchaseResponseMsg": lambda g: {"succeeded": True, "text": "Purchased Red Potion"},
    "AesRepairResponseMsg": lambda g: {"repaired": True},
    "AesSellResponseMsg": lambda g: {"texts": ["Sold Red Potion for 5 gold"]},
    "NakMsg": lambda g: {"text": "Not now"},
    "AesSpellListMsg": lambda g: {"spellIds": [1, 2, 3]},
    "AesSpellResponseMsg": lambda g: {"spellId": 2},
    "AesCitizenshipResponseMsg": lambda g: {"playerName": OWN_NAME, "town": 1},
    "AesCreateGuildRespMsg": lambda g: {"guildName": "Wardens", "playerName": OWN_NAME,
                                        "created": True},
    "AesDisbandGuildMsg": lambda g: {"guildName": "Wardens"},
    "AesJoinGuildRequestMsg": lambda g: {"requesterName": "Bram"},
    "AesJoinGuildResponseMsg": lambda g: {"guildName": "Wardens", "playerName": "Bram",
                                          "accepted": True},
    "AesKickGuildMemberMsg": lambda g: {"guildName": "Wardens", "memberName": "Bram"},
    "AesGuildMembersMsg": lambda g: {"guildName": "Wardens", "memberNames": [OWN_NAME, "Bram"]},
    "AesCritChangeMsg": lambda g: {"criticalAttacks": 5},
    "AesManuMsg": lambda g: {"created": True, "recipeId": 3, "gemBagSlot": 255},
    "AesAlchemyMsg": lambda g: {"created": True, "recipeId": 1},
    "AesFishingMsg": lambda g: {"spot": _own_point(0.0, 2.0), "text": "You caught a fish"},
    "AesReviveMsg": lambda g: {"accept": True},
    "AesPlayerKillMsg": lambda g: {"victimName": "Dain", "killFlag": True},
    "AesPendingShutdownMsg": lambda g: {"text": "The server goes down in 5 minutes"},
    "AesSpecialUseMsg": lambda g: {"playerName": OWN_NAME, "activeSeconds": 60},
    "AesFootstepMsg": lambda g: {"from": _own_point(), "to": _own_point(3.0),
                                 "duration": 2.0},
    "AesPretendMsg": lambda g: {"pretending": True, "tileX": OWN_TILE[0],
                                "tileZ": OWN_TILE[1]},
    "AesAdminKickMsg": lambda g: {"playerName": "Dain", "resultText": "Dain was kicked"},
    "AesAdminBanMsg": lambda g: {"playerName": "Dain", "ban": True,
                                 "resultText": "Dain was banned"},
    "AesAdminNameChangeMsg": lambda g: {"oldName": "Dain", "newName": "Dane",
                                        "resultText": "Dain is now Dane"},
    "AesPartyMsg": lambda g: {"invite": True, "playerName": "Bram"},
    "AesPartyListMsg": lambda g: {"partyId": 7, "members": [[OWN_NAME, 255, 255, 255],
                                                            ["Bram", 200, 128, 64]]},
    "AesPartyVitalMsg": lambda g: {"memberName": "Bram", "hpLevel": 100, "mpLevel": 50,
                                   "spLevel": 25},
    "AesQuestListMsg": lambda g: {"quests": kit_quests()},
    "AesQuestsUpdateMsg": lambda g: _quest_state(),
    "AesQuestRequestMsg": lambda g: {"questId": 101, "accept": True, "rewardChoice": 255},
    "AesPopupMsg": lambda g: {"text": "Welcome to Arbranau"},
    "AesPvpCapeMsg": lambda g: {"position": _own_point(2.0), "holderName": "Dain",
                                "damageFactor": 1.5, "damageBonus": 10},
    "AesHeroCapeMsg": lambda g: {"damageFactor": 1.25, "damageBonus": 5, "requiredKills": 100},
    "AesUpgradeResponseMsg": lambda g: {"upgraded": True, "text": "Long Sword upgraded"},
}
# Samples that go as nak sends them: plain, id 0.
PLAIN_SAMPLES = {"NakMsg"}

# The shop lists of kinds 1 and 2 as (itemKind, itemId): kind 0 items
# (potions, bread), kind 1 armour (Tunic 2 only for men, Chemise 3 only for
# women, Chain Mail 10 and the Helmet 3001 for both, each cut for a gender;
# the Wooden Shield 4001, Shoes 5001 and Cape 6001 one piece for all), kind
# 2 weapons (Cutlass 1001, Long Sword 1004, Falchion 1010, Rapier 2001,
# Pickaxe 3001).
SHOP_LISTS = {
    1: [[0, 3], [0, 4], [0, 6], [0, 12], [1, 2], [1, 3], [1, 10], [1, 3001], [1, 4001],
        [1, 5001], [1, 6001]],
    2: [[2, 1001], [2, 1004], [2, 1010], [2, 2001], [2, 3001], [1, 10], [1, 4001], [0, 4]],
}
# Only spells the client's table names and prices: its spare ids (4-12 in the
# first circle) would show unnamed at a placeholder price.
SHOP_SPELLS = [1, 2, 3, 13, 14, 15]
GUILD_NAME = "Wardens"
GUILD_MEMBERS = [OWN_NAME, "Bram", "Cora", "Edda"]
# The kit's keepers two tiles north and south of Ann's start, in the kit's
# order: shops 52 and 54, the warehouse 56, the spell seller 58, the town
# official 60, the guild registrar 62 and her town's quest giver 70.
NEAR_NPCS = ("shopkeeper", "trader", "warehouse-keeper", "alchemist", "town-official",
             "guild-keeper", "town-quest-giver")
EQUIP_SLOTS = messages.ARMOR_SLOTS + ("weapon",)


def record_text(record):
    """A record as peer.py unpack decodes it, or why it does not decode."""
    try:
        return messages.decode_text(record)
    except messages.Undecodable as e:
        return "undecodable %s %s" % (e, tohex(record))


def describe(key, message):
    """(layer, class, values, text) of a whole message from the client;
    class and values are None when it reads as no message."""
    record, layer = aes_decode(key, message), "aes"
    if record is None:
        record, layer = message, "plain"
        if not record_ok(record):
            return None, None, None, "undecodable " + tohex(message)
    try:
        cls, values = messages.decode(record)
    except messages.Undecodable as e:
        return layer, None, None, "%s undecodable %s %s" % (layer, e, tohex(record))
    return layer, cls, values, layer + " " + messages.decode_text(record)


class Impairment:
    """Simulated loss, duplication and reordering of one direction."""

    def __init__(self, rng):
        self.rng = rng
        self.loss = self.dup = self.reorder = 0.0
        # With keep N, the N-th copy of one message (the same decoded
        # content: a resend) is never lost, so a request sent 1 + R >= N
        # times always arrives.
        self.keep = 0
        self.lost = {}

    def delays(self, what=None):
        """The delay of each copy of one datagram; none when it is lost."""
        if self.rng.random() < self.loss:
            if what is None or self.keep == 0:
                return []
            count = self.lost.get(what, 0) + 1
            if count < self.keep:
                self.lost[what] = count
                return []
        copies = 2 if self.rng.random() < self.dup else 1
        return [self.rng.uniform(0.0, self.reorder) if self.reorder > 0 else 0.0
                for _ in range(copies)]


class Resend:
    def __init__(self, sock, record, plain, due, left):
        self.sock, self.record, self.plain, self.due, self.left = sock, record, plain, due, left


class GameServer:
    def __init__(self, key, seed):
        self.key = key
        self.rng = random.Random(seed)
        self.socks = {}
        for s in (1, 2):
            self.open_socket(s)
        self.client_port = 0
        self.frame_number = 0
        self.next_id = {1: 1, 2: 1, 3: 1}
        self.impair = {"in": Impairment(self.rng), "out": Impairment(self.rng)}
        # (due, order, ...) heaps of delayed datagrams.
        self.delayed_in, self.delayed_out, self.order = [], [], 0
        self.reassembly = Reassembly()
        self.resends = {}
        self.resend_interval, self.resend_times = RESEND_INTERVAL_S, RESEND_TIMES
        self.acking = True
        self.silent_readies = 0
        self.answered_readies = set()
        self.init_record = DEFAULT_RECORD
        self.init_fields = dict(DEFAULT_INIT)
        self.handled = []
        # The socket and class of every message sent_message sent, and the
        # socket of every resend.
        self.sent = []
        self.resent = []
        self.out = sys.stdout
        # Known creatures: their latest record by entity ref.
        self.creatures = {}
        self.records_tool = None
        self.echoing = False
        # (socket, class, id) of the client messages already answered.
        self.answered = set()
        self.adding_npcs = False
        # Seconds of the logout notice; None leaves logout requests alone.
        self.logout_seconds = None
        # Forced logouts due: (socket, client port) -> monotonic time.
        self.logouts = {}
        # Periodic pings: (socket, seconds, values, next due) or None.
        self.pings = None
        # The hostile stream (hostile start), or None.
        self.hostile = None

    # ---- sockets and the side channel

    def open_socket(self, s):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((LOOPBACK, 0))
        self.socks[s] = sock

    def port_of(self, s):
        return self.socks[s].getsockname()[1]

    def write(self, line):
        self.out.write(line + "\n")
        self.out.flush()

    def log(self, direction, s, port, frame, what):
        self.write("dgram %s %d %d %s %s" % (direction, s, port, frame, what))

    # ---- sending

    def take_frame_number(self):
        self.frame_number = (self.frame_number + 1) & 0xFFFF
        return self.frame_number

    def destination(self, s):
        """The client's address for what socket s sends."""
        return self.client_port

    def emit(self, s, datagram, frame, what, port=None):
        """One datagram to the client (its address for socket s, unless a
        port is given) through the outgoing impairment."""
        if port is None:
            port = self.destination(s)
        delays = self.impair["out"].delays()
        if not delays:
            self.log("out-lost", s, port, frame, what)
        for delay in delays:
            if delay <= 0:
                self.put_on_wire(s, port, datagram, frame, what)
            else:
                self.order += 1
                heapq.heappush(self.delayed_out, (time.monotonic() + delay, self.order,
                                                  s, port, datagram, frame, what))

    def put_on_wire(self, s, port, datagram, frame, what):
        if port == 0:
            self.log("out-lost", s, port, frame, what + " (no client address yet)")
            return
        self.socks[s].sendto(datagram, (LOOPBACK, port))
        self.log("out", s, port, frame, what)

    def send_record(self, s, record, plain):
        """A whole record as one message, plain or through the AES layer."""
        message = record if plain else aes_encode(self.key, record)
        self.send_framed(s, message, ("plain " if plain else "aes ") + record_text(record))

    def send_framed(self, s, message, what):
        number = self.take_frame_number()
        frames = cut_frames(message, FRAGMENT, number)
        for index, frame in enumerate(frames):
            self.emit(s, frame, "%d:%d/%d" % (number, index, len(frames)), what)

    def send_message(self, s, cls, values, plain=False, numbered=True):
        """Packs and sends one message; its id, or None for a class without
        one. A numbered message is resent until its acknowledgement."""
        numbered = numbered and has_id(cls)
        if numbered:
            values["id"] = self.next_id[s]
            self.next_id[s] = (self.next_id[s] + 1) & 0xFFFFFFFF
        writer = messages.pack(cls, values)
        if any(isinstance(p, messages.Placeholder) for p in writer.parts):
            raise ValueError("world records cannot be packed here")
        record = messages.record(cls, writer.bytes_with(None))
        self.send_record(s, record, plain)
        self.sent.append((s, cls))
        if numbered and self.resend_times > 0:
            self.resends[(s, values["id"])] = Resend(
                s, record, plain, time.monotonic() + self.resend_interval, self.resend_times)
        return values.get("id") if has_id(cls) else None

    # ---- receiving

    def receive(self, s):
        try:
            data, (_, port) = self.socks[s].recvfrom(70000)
        except OSError:
            return
        impairment = self.impair["in"]
        what = self.frame_what(parse_frame(data)) if impairment.keep else None
        delays = impairment.delays(what)
        if not delays:
            frame = parse_frame(data)
            self.log("in-lost", s, port, self.frame_text(frame), self.frame_what(frame))
        for delay in delays:
            if delay <= 0:
                self.handle_datagram(s, port, data)
            else:
                self.order += 1
                heapq.heappush(self.delayed_in, (time.monotonic() + delay, self.order,
                                                 s, port, data))

    @staticmethod
    def frame_text(frame):
        return "-" if frame is None else "%d:%d/%d" % frame[:3]

    def frame_what(self, frame):
        """What a lost frame held, as far as one frame tells."""
        if frame is None:
            return "bad"
        if frame[2] != 1:
            return "fragment"
        return describe(self.key, frame[3])[3]

    def read_frame(self, s, port, data):
        """The frame of a datagram and the whole message it completes; the
        message is None (the datagram logged) until one is complete, the
        frame too when the datagram is no sound frame."""
        frame = parse_frame(data)
        if frame is None:
            self.log("in", s, port, "-", "bad " + tohex(data))
            return None, None
        message = self.reassembly.add(s, port, frame)
        if message is None:
            self.log("in", s, port, self.frame_text(frame), "fragment")
        return frame, message

    def handle_datagram(self, s, port, data):
        frame, message = self.read_frame(s, port, data)
        if message is None:
            return
        self.client_port = port
        layer, cls, values, text = describe(self.key, message)
        self.log("in", s, port, self.frame_text(frame), text)
        if cls is not None:
            self.handle_message(s, port, layer, cls, values, text)

    def handle_message(self, s, port, layer, cls, values, text):
        self.handled.append((s, cls, values, text[len(layer) + 1:]))
        if self.hostile is not None:
            self.hostile.heard(s, cls, values)
        if cls == "AckIdMsg":
            self.resends.pop((s, values["ackedId"]), None)
            return
        if cls == "AesReadyForInitMsg" and self.silent_readies > 0:
            self.silent_readies -= 1
            return
        if has_id(cls) and self.acking:
            self.send_message(s, "AckIdMsg", {"ackedId": values["id"]}, numbered=False)
        if cls == "AesReadyForInitMsg" and (s, values["id"]) not in self.answered_readies:
            self.answered_readies.add((s, values["id"]))
            init = dict(self.init_fields)
            init["player"] = read_record_file(self.init_record)
            self.send_message(s, "AesGameInitMsg", init)
            if self.adding_npcs:
                for name in NEAR_NPCS:
                    ref = self.know(record_arg(name + ".86"))
                    self.send_message(s, "AesAddEntityMsg", {"entity": self.creatures[ref]})
        if cls in ANSWERED and (s, cls, values["id"]) not in self.answered:
            self.answered.add((s, cls, values["id"]))
            getattr(self, ANSWERED[cls])(s, cls, values)

    def echo_step(self, s, cls, values):
        """Confirms the own player's step as its server does."""
        if not self.echoing or values["name"] != "":
            return
        name, _ = messages.entity_ref(read_record_file(self.init_record))
        self.send_message(s, cls, {"name": name, "entityId": messages.PLAYER_ID,
                                   "destination": values["destination"],
                                   "clientTime": values["clientTime"]})

    def answer_who_is(self, s, _cls, values):
        for (name, entity_id), record in self.creatures.items():
            if (name == values["name"]) if values["name"] else (entity_id == values["entityId"]):
                self.send_message(s, "AesAddEntityMsg", {"entity": record})
                return

    def answer_shop_list(self, s, _cls, values):
        kinds = [k for k in (1, 2, 3, 4) if values["kind%d" % k]]
        if not kinds:
            return
        if kinds[0] in SHOP_LISTS:
            self.send_message(s, "AesShopListMsg", {"entries": SHOP_LISTS[kinds[0]]})
        elif kinds[0] == 3:
            self.send_message(s, "AesWhInventoryMsg", SAMPLES["AesWhInventoryMsg"](self))
        else:
            self.send_message(s, "AesSpellListMsg", {"spellIds": SHOP_SPELLS})

    def answer_guild_members(self, s, _cls, values):
        self.send_message(s, "AesGuildMembersMsg", {
            "guildName": values["guildName"] or GUILD_NAME, "memberNames": GUILD_MEMBERS})

    def answer_logout(self, s, _cls, _values):
        if self.logout_seconds is None:
            return
        self.send_message(s, "AesLogoutNoticeMsg", {"seconds": self.logout_seconds})
        self.logouts[s] = time.monotonic() + self.logout_seconds

    def answer_stop_logout(self, s, _cls, _values):
        if self.logouts.pop(s, None) is not None:
            self.send_message(s, "AesLogoutStoppedMsg", {})

    # ---- the loop

    def next_due(self):
        dues = [h[0][0] for h in (self.delayed_in, self.delayed_out) if h]
        dues += [r.due for r in self.resends.values()]
        dues += list(self.logouts.values())
        if self.pings:
            dues.append(self.pings[3])
        if self.hostile is not None and self.hostile.next_due() is not None:
            dues.append(self.hostile.next_due())
        return min(dues) if dues else None

    def run_timers(self):
        now = time.monotonic()
        while self.delayed_out and self.delayed_out[0][0] <= now:
            _, _, s, port, datagram, frame, what = heapq.heappop(self.delayed_out)
            self.put_on_wire(s, port, datagram, frame, what)
        while self.delayed_in and self.delayed_in[0][0] <= now:
            _, _, s, port, data = heapq.heappop(self.delayed_in)
            self.handle_datagram(s, port, data)
        for s, due in list(self.logouts.items()):
            if due <= now:
                del self.logouts[s]
                self.send_message(s, "AesForceLogoutMsg", {})
        if self.pings and self.pings[3] <= now:
            s, seconds, values, _ = self.pings
            self.send_message(s, "AesPingMsg", dict(values))
            self.pings = (s, seconds, values, now + seconds)
        for key, r in list(self.resends.items()):
            if r.due <= now:
                self.send_record(r.sock, r.record, r.plain)
                self.resent.append(r.sock)
                r.left -= 1
                r.due = now + self.resend_interval
                if r.left <= 0:
                    del self.resends[key]
        if self.hostile is not None:
            self.hostile.run(now)

    def pump(self, extra_fds, until):
        """Handles datagrams and timers until one of extra_fds is readable
        (returned) or the time until has come (an empty list)."""
        while True:
            now = time.monotonic()
            wake = min(t for t in (until, self.next_due()) if t is not None)
            ready, _, _ = select.select(list(self.socks.values()) + extra_fds, [], [],
                                        max(0.0, wake - now))
            for s, sock in list(self.socks.items()):
                if sock in ready:
                    self.receive(s)
            self.run_timers()
            got = [fd for fd in extra_fds if fd in ready]
            if got or time.monotonic() >= until:
                return got

    # ---- commands

    def handled_of(self, cls, s):
        return [h for h in self.handled if h[1] == cls and (s is None or h[0] == s)]

    def cmd_ports(self):
        return "ok " + " ".join(str(self.port_of(s)) for s in sorted(self.socks))

    def cmd_client(self, port):
        self.client_port = int(port)
        return "ok"

    def cmd_stranger(self):
        if 3 not in self.socks:
            self.open_socket(3)
        return "ok %d" % self.port_of(3)

    def cmd_send(self, rest):
        opts, cls, fields = split_options(rest, ("from", "plain", "once"))
        if cls not in messages.CLASSES:
            return "fail unknown class"
        got = self.send_message(sock_of(opts), cls, messages.parse_fields(cls, fields),
                                plain="plain" in opts, numbered="once" not in opts)
        return "ok " + ("-" if got is None else str(got))

    def cmd_handover(self, rest):
        opts, words, fields = split_options(rest, ("from",), positional=3)
        to, map_id, stamp = words
        values = messages.parse_fields("AesHandoverMsg", fields)
        values.update({"serverAddress": LOOPBACK, "serverPort": self.port_of(int(to)),
                       "mapId": int(map_id), "handoverStamp": float(stamp)})
        return "ok %d" % self.send_message(sock_of(opts), "AesHandoverMsg", values)

    def cmd_nak(self, rest):
        opts, _, text = split_options(rest, ("from",), positional=0)
        self.send_message(sock_of(opts), "NakMsg", {"text": text}, plain=True, numbered=False)
        return "ok"

    def sock_arg(self, opts, default=1):
        """The socket a sender's from= names (1, 2 or 3)."""
        return sock_of(opts)

    def cmd_garbage(self, rest):
        opts, words, _ = split_options(rest, ("from", "framed", "aes"), positional=1)
        word = words[0]
        data = (bytes(self.rng.randrange(256) for _ in range(int(word)))
                if word.isdigit() else unhex(word))
        s = self.sock_arg(opts)
        if "aes" in opts:
            self.send_framed(s, aes_encode(self.key, data), "aes garbage " + tohex(data))
        elif "framed" in opts:
            self.send_framed(s, data, "framed " + tohex(data))
        else:
            self.emit(s, data, "-", "raw " + tohex(data))
        return "ok"

    def cmd_lossy(self, direction, *settings):
        if direction not in ("in", "out", "both"):
            return "fail direction"
        values = dict(w.split("=", 1) for w in settings)
        if set(values) - {"loss", "dup", "reorder", "keep"}:
            return "fail setting"
        for d in (("in", "out") if direction == "both" else (direction,)):
            imp = self.impair[d]
            imp.loss = float(values.get("loss", 0))
            imp.dup = float(values.get("dup", 0))
            imp.reorder = float(values.get("reorder", 0))
            imp.keep = int(values.get("keep", 0))
            imp.lost = {}
        return "ok"

    def cmd_acks(self, state):
        if state not in ("on", "off"):
            return "fail state"
        self.acking = state == "on"
        return "ok"

    def cmd_silent(self, n):
        self.silent_readies = int(n)
        return "ok"

    def cmd_init(self, rest):
        path, _, fields = rest.partition(" ")
        values = messages.parse_fields("AesGameInitMsg", fields)
        if set(values) & {"id", "player"}:
            return "fail id and player are the server's"
        if path != "-":
            path = init_record_path(path)
            read_record_file(path)
            self.init_record = path
        self.init_fields.update(values)
        return "ok"

    def cmd_resend(self, seconds, times):
        self.resend_interval, self.resend_times = float(seconds), int(times)
        return "ok"

    @staticmethod
    def filter_arg(opts):
        """The socket a query's from= names; None for every socket."""
        return filter_sock(opts)

    def cmd_count(self, cls, *opts):
        return "ok %d" % len(self.handled_of(cls, self.filter_arg(opts)))

    def cmd_sent(self, cls, *opts):
        s = self.filter_arg(opts)
        return "ok %d" % sum(1 for k, c in self.sent if c == cls and (s is None or k == s))

    def cmd_resent(self, *opts):
        s = self.filter_arg(opts)
        return "ok %d" % sum(1 for k in self.resent if s is None or k == s)

    def cmd_values(self, cls, field, *opts):
        got = [h[2].get(field) for h in self.handled_of(cls, self.filter_arg(opts))]
        return " ".join(["ok"] + [messages.format_value(v) for v in got if v is not None])

    def cmd_ids(self, cls, *opts):
        return self.cmd_values(cls, "id", *opts)

    def cmd_last(self, cls, *opts):
        got = self.handled_of(cls, self.filter_arg(opts))
        return "ok " + got[-1][3] if got else "fail none"

    def cmd_wait(self, cls, n, seconds, *opts):
        s = self.filter_arg(opts)
        until = time.monotonic() + float(seconds)
        while len(self.handled_of(cls, s)) < int(n) and time.monotonic() < until:
            self.pump([], min(until, time.monotonic() + 0.05))
        count = len(self.handled_of(cls, s))
        return ("ok %d" if count >= int(n) else "timeout %d") % count

    def cmd_pending(self, *opts):
        s = self.filter_arg(opts)
        ids = sorted(i for (k, i) in self.resends if s is None or k == s)
        return " ".join(["ok"] + [str(i) for i in ids])

    def cmd_forget(self):
        self.handled = []
        return "ok"

    # ---- creatures

    def know(self, record):
        """Makes the record's creature known; its entity ref."""
        ref = messages.entity_ref(record)
        self.creatures[ref] = record
        return ref

    def ref_of(self, word):
        """The entity ref a REF word names (a record file makes its
        creature known)."""
        name, eq, value = word.partition("=")
        if eq and name == "id":
            return "", int(value)
        if eq and name == "name":
            return (messages.parse_value(value) if value.startswith('"') else value,
                    messages.PLAYER_ID)
        return self.know(read_record_file(word))

    def record_of(self, ref):
        if ref not in self.creatures:
            raise ValueError("no record of %s" % ref_text(ref))
        return self.creatures[ref]

    def creature_record(self, what, fields):
        """The record of a FILE, or of TYPE and the record tool's fields."""
        if not what.isdigit():
            if fields:
                raise ValueError("a record file takes no fields")
            return read_record_file(what)
        if self.records_tool is None:
            raise ValueError("no record tool (tool PATH)")
        args = []
        for name, word in messages.split_fields(fields):
            args.append(name + "=" + (messages.parse_value(word) if word.startswith('"')
                                      else word))
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "creature.rec")
            done = subprocess.run([self.records_tool, "--record", what, path] + args,
                                  capture_output=True, text=True)
            if done.returncode != 0:
                lines = done.stderr.strip().splitlines()
                raise ValueError("the record tool refused: " + (lines[-1] if lines else ""))
            return read_record_file(path)

    def send_script(self, opts, cls, values, fields):
        """A scripted message: its values, then the fields given after its
        words; ok ID."""
        values.update(messages.parse_fields(cls, fields))
        return "ok %d" % self.send_message(self.sock_arg(opts), cls, values)

    def cmd_tool(self, path):
        if not os.access(path, os.X_OK):
            return "fail not a program"
        self.records_tool = path
        return "ok"

    def cmd_add(self, rest):
        opts, what, fields = split_options(rest, ("from",))
        ref = self.know(self.creature_record(what, fields))
        got = self.send_message(self.sock_arg(opts), "AesAddEntityMsg",
                                {"entity": self.creatures[ref]})
        return "ok %d %s" % (got, ref_text(ref))

    def step(self, cls, rest):
        opts, (word, x, z), fields = split_options(rest, ("from",), positional=3)
        name, entity_id = self.ref_of(word)
        return self.send_script(opts, cls, {"name": name, "entityId": entity_id,
                                            "destination": (float(x), 0.0, float(z)),
                                            "clientTime": 0.0}, fields)

    def cmd_walk(self, rest):
        return self.step("AesWalkMsg", rest)

    def cmd_run(self, rest):
        return self.step("AesRunMsg", rest)

    def cmd_remove(self, rest):
        opts, (word,), fields = split_options(rest, ("from",), positional=1)
        name, entity_id = self.ref_of(word)
        return self.send_script(opts, "AesRemoveEntityMsg",
                                {"name": name, "entityId": entity_id}, fields)

    def cmd_swing(self, rest):
        opts, (word,), fields = split_options(rest, ("from", "with"), positional=1)
        ref = self.ref_of(word)
        values = {"name": ref[0], "entityId": ref[1], "duration": 0.5}
        if "with" in opts:
            values.update(hasRecord=True, record=self.record_of(ref))
        return self.send_script(opts, "AesSwingMsg", values, fields)

    def cmd_charge(self, rest):
        opts, (word, spell, seconds), fields = split_options(rest, ("from", "with"),
                                                             positional=3)
        ref = self.ref_of(word)
        values = {"name": ref[0], "entityId": ref[1], "spellId": int(spell),
                  "chargeTime": float(seconds), "casterKind": 0}
        if "with" in opts:
            record = self.record_of(ref)
            if record.type == messages.NPC_RECORD_TYPE:
                values.update(casterKind=2, npc=record)
            elif record.type in CHARGE_PLAYER_RECORD_TYPES:
                values.update(casterKind=1, player=record)
            else:
                raise ValueError("a charge carries no record of type %d" % record.type)
        return self.send_script(opts, "AesCastChargeMsg", values, fields)

    def cmd_cast(self, rest):
        opts, (word, spell), fields = split_options(rest, ("from",), positional=2)
        name, entity_id = self.ref_of(word)
        return self.send_script(opts, "AesCastMsg", {"name": name, "entityId": entity_id,
                                                     "spellId": int(spell)}, fields)

    # ---- items, shops, guilds, parties and quests

    def cmd_sample(self, rest):
        opts, cls, fields = split_options(rest, ("from",))
        if cls not in SAMPLES:
            return "fail no sample of " + cls
        values = SAMPLES[cls](self)
        if cls in PLAIN_SAMPLES:
            values.update(messages.parse_fields(cls, fields))
            self.send_message(self.sock_arg(opts), cls, values, plain=True, numbered=False)
            return "ok -"
        return self.send_script(opts, cls, values, fields)

    def cmd_grid(self, rest):
        opts, words, fields = split_options(rest, ("from",), positional=4)
        x, z, width, height = (int(w) for w in words)
        cells, others = {}, []
        for word in fields.split(" ") if fields else []:
            tile, eq, what = word.partition("=")
            if eq and tile.isdigit():
                cells[int(tile)] = record_arg(what)
            else:
                others.append(word)
        return self.send_script(opts, "AesGroundInfoMsg",
                                grid_values(x, z, width, height, cells), " ".join(others))

    def cmd_drop(self, rest):
        opts, (word, x, z), fields = split_options(rest, ("from",), positional=3)
        return self.send_script(opts, "AesDropItemMsg", {
            "item": record_arg(word), "position": (float(x), 0.0, float(z))}, fields)

    def cmd_quests(self, rest):
        opts, words, _ = split_options(rest, ("from",), positional=len(rest.split()))
        words = [w for w in words if w]
        return self.send_script(opts, "AesQuestListMsg", {"quests": kit_quests(words)}, "")

    def cmd_equipchange(self, rest):
        opts, (name,), fields = split_options(rest, ("from",), positional=1)
        worn, others = {}, []
        for word in fields.split(" ") if fields else []:
            slot, eq, what = word.partition("=")
            if eq and slot in EQUIP_SLOTS and not what.startswith(("{", "\"")):
                worn[slot] = record_arg(what)
            else:
                others.append(word)
        return self.send_script(opts, "AesEquipChangeMsg",
                                equip_values(messages.parse_value(name) if name.startswith('"')
                                             else name, worn), " ".join(others))

    def cmd_trade(self, rest):
        opts, (left, right), fields = split_options(rest, ("from",), positional=2)
        values = {"leftName": left, "rightName": right, "leftItems": [], "rightItems": []}
        others = []
        for word in fields.split(" ") if fields else []:
            side, eq, what = word.partition("=")
            if eq and side in ("left", "right"):
                values[side + "Items"] = [record_arg(w) for w in what.split(",") if w]
            else:
                others.append(word)
        return self.send_script(opts, "AesTradeStatusMsg", values, " ".join(others))

    def cmd_npcs(self, state):
        if state not in ("on", "off"):
            return "fail state"
        self.adding_npcs = state == "on"
        return "ok"

    def cmd_logout(self, seconds):
        self.logout_seconds = None if seconds == "off" else float(seconds)
        if seconds == "off":
            self.logouts = {}
        return "ok"

    def cmd_pings(self, rest):
        opts, words, fields = split_options(rest, ("from",), positional=1)
        if words == ["off"]:
            self.pings = None
            return "ok"
        seconds = float(words[0]) if words else 0.0
        if not seconds > 0.0:
            return "fail seconds"
        values = {"time": 1.0}
        values.update(messages.parse_fields("AesPingMsg", fields))
        self.pings = (self.sock_arg(opts), seconds, values, time.monotonic())
        return "ok"

    def cmd_echo(self, state):
        if state not in ("on", "off"):
            return "fail state"
        self.echoing = state == "on"
        return "ok"

    def cmd_hostile(self, what, *words):
        opts = dict(w.split("=", 1) for w in words if "=" in w)
        args = [int(w) if w.isdigit() else float(w) for w in words if "=" not in w]
        skip = [n for n in opts.get("skip", "").split(",") if n]
        if what == "start" and len(args) == 2:
            self.hostile = HostileStream(self, int(args[0]), args[1], float(opts.get("rate", 20)),
                                         skip, int(opts.get("first", 0)))
            return "ok"
        if what == "item" and len(args) == 2:
            if self.hostile is None:
                self.hostile = HostileStream(self, int(args[0]), 0.0, 1.0, skip, 0)
            self.hostile.item(int(args[1]), int(args[0]))
            return "ok"
        if what in ("status", "stop") and self.hostile is not None:
            if what == "stop":
                self.hostile.stop()
            return self.hostile.status()
        return "fail " + ("no stream" if what in ("status", "stop") else "usage")


# ---- the hostile stream

# What the client's receive thread takes from its game server, in one fixed
# order: the types it handles itself, then the classes of its 78 queues in
# pump order. Item i of the stream is about class i modulo their number, so
# any run of that many items touches every one. AesForceLogoutMsg is left
# out: it ends the session, as it should.
HOSTILE_CLASSES = (
    "AckMsg", "AckIdMsg", "AesPingMsg", "AesRainChangeMsg", "AesLogoutStoppedMsg",
    "AesGameInitMsg", "AesHandoverMsg",
    "AesWalkMsg", "AesRunMsg", "AesMoveRejectMsg", "AesStopMovementMsg", "AesBattleModeMsg",
    "AesAddEntityMsg", "AesRemoveEntityMsg", "AesSwingMsg", "AesGreetMsg", "AesHungerMsg",
    "AesVitalsChangeMsg", "AesLogoutNoticeMsg", "AesChatMsg", "AesRepResponseMsg",
    "AesRepChangedMsg", "AesCheckRepResponseMsg", "AesPlayerConnectedMsg", "AesPfResponseMsg",
    "AesSkillChangedMsg", "AesSkillDownChangedMsg", "AesCastChargeMsg", "AesCastMsg",
    "AesCastFailedMsg", "AesDmgMsg", "AesEffectChangeMsg", "AesWhInventoryMsg", "AesRestatMsg",
    "AesEquipEndMsg", "AesEquipChangeMsg", "AesEquipMsg", "AesUnequipMsg", "AesOwnerUpdateMsg",
    "AesGroundInfoMsg", "AesDropItemMsg", "AesPickUpResponseMsg", "AesPlayerPickedUpMsg",
    "AesTradeStatusMsg", "AesExpMsg", "AesConsumeResponseMsg", "AesPgpMsg", "AesShopListMsg",
    "AesPurchaseResponseMsg", "AesRepairResponseMsg", "AesSellResponseMsg", "NakMsg",
    "AesSpellListMsg", "AesSpellResponseMsg", "AesCitizenshipResponseMsg",
    "AesCreateGuildRespMsg", "AesDisbandGuildMsg", "AesJoinGuildRequestMsg",
    "AesJoinGuildResponseMsg", "AesKickGuildMemberMsg", "AesGuildMembersMsg",
    "AesCritChangeMsg", "AesManuMsg", "AesAlchemyMsg", "AesFishingMsg", "AesReviveMsg",
    "AesPlayerKillMsg", "AesPendingShutdownMsg", "AesSpecialUseMsg", "AesFootstepMsg",
    "AesPretendMsg", "AesAdminKickMsg", "AesAdminBanMsg", "AesAdminNameChangeMsg",
    "AesPartyMsg", "AesPartyListMsg", "AesPartyVitalMsg", "AesQuestListMsg",
    "AesQuestsUpdateMsg", "AesQuestRequestMsg", "AesPopupMsg", "AesPvpCapeMsg",
    "AesHeroCapeMsg", "AesUpgradeResponseMsg")
# Messages that open a dialog, a prompt or a box in the client's interface,
# sent in bursts so each finds the last one still open.
DIALOG_OPENERS = ("AesTradeStatusMsg", "AesPartyMsg", "AesPopupMsg", "AesJoinGuildRequestMsg",
                  "AesShopListMsg", "AesSpellListMsg", "AesWhInventoryMsg",
                  "AesLogoutNoticeMsg", "AesVitalsChangeMsg", "AesReviveMsg",
                  "AesPendingShutdownMsg", "AesQuestRequestMsg", "AesPlayerKillMsg")
# What an item does with its class, and how often (weights of the seeded
# choice).
HOSTILE_KINDS = (("extreme", 34), ("lying", 10), ("truncated", 10), ("wrongtype", 10),
                 ("frame", 16), ("duplicate", 4), ("dialog", 8), ("reentry", 3),
                 ("handover", 2), ("nak", 3))
# The ways of the frame kind. The first three leave a frame that claims more
# bytes than its datagram holds (the three magic bytes alone, a bare header
# claiming 65,000 bytes, a whole frame whose header claims a few more).
FRAME_WAYS = ("magic-only", "claim-65000", "claim-more", "split", "missing", "interleave",
              "repeat-fragment", "index-beyond", "count-zero", "count-255", "bad-checksum",
              "trailing", "two-frames", "garbage-front", "random", "empty", "tiny-length",
              "oversize", "stranger")
# Every text the stream writes is empty or begins with the mark (or a line
# break and then the mark), so a client line that starts with received text
# starts with it.
HOSTILE_MARK = "FORGED"
F32_EXTREMES = (float("nan"), float("inf"), float("-inf"), 3.4028234663852886e38,
                -3.4028234663852886e38, 1.401298464324817e-45, -0.0, 0.0, 1e30, -1e30,
                2147483648.0, -2147483904.0, 4294967296.0, 1.4e15)
F64_EXTREMES = (float("nan"), float("inf"), float("-inf"), 1.7976931348623157e308,
                -1.7976931348623157e308, 5e-324, -0.0, 0.0, 1e15, -1e15, 1.4e15,
                9.3e18, -9.3e18, 1.8446744073709552e19, 2147483648.0)
# The stream's own pings, so a client that still answers shows it.
HOSTILE_PING_S = 0.5
# A port handed over before it is open opens after a seeded wait of up
# to this long; a client whose ready messages all went before it opened is
# handed over to it once more after this.
LATE_OPEN_MAX_S = 2.0
LATE_READY_WAIT_S = 1.5
# Sockets of ports opened late are numbered from here.
FIRST_LATE_SOCKET = 10
# Naks "Fail34" end the session after ten in a row; a burst stays short and
# ends with a message that resets the count.
FAIL34_BURST = 3
# The most bytes of fields the stream packs into one message, so that (but
# for the oversize frame way) every message fits one frame.
MESSAGE_ROOM = 60000
# The largest message the client takes (with its default fragment size).
CLIENT_MESSAGE_CAP = 65471


def kit_records():
    """The record and quest kits' records by record type."""
    by_type = {}
    for folder in (KIT_RECORDS, KIT_QUESTS):
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if name.endswith(".rec"):
                record = read_record_file(os.path.join(folder, name))
                by_type.setdefault(record.type, []).append(record)
    return by_type


def extreme_number(rng, fmt):
    code = fmt[-1]
    if code == "f":
        return rng.choice(F32_EXTREMES)
    if code == "d":
        return rng.choice(F64_EXTREMES)
    bits = 8 * struct.calcsize(fmt)
    if code.islower():
        low, high = -(1 << (bits - 1)), (1 << (bits - 1)) - 1
        return rng.choice((low, high, -1, 0, 1, low + 1, high - 1, rng.randint(low, high)))
    high = (1 << bits) - 1
    return rng.choice((0, 1, high, high - 1, 1 << (bits - 1), (1 << (bits - 1)) - 1,
                       50 & high, 100 & high, rng.randint(0, high)))


def hostile_text(rng, cap):
    """A marked text: empty, at its cap, beyond it, or with line breaks,
    terminal escapes, format directives and every byte value."""
    mark = HOSTILE_MARK
    every = "".join(chr(b) for b in range(256))
    pick = rng.randrange(10)
    if pick == 0:
        return ""
    if pick == 1:
        return (mark + "x" * cap)[:cap]
    if pick == 2:
        return mark + "y" * cap
    if pick == 3:
        return "\n" + mark + "-LINE \x1b[31mred\x1b[0m \xff\xfe"
    if pick == 4:
        return mark + "\x01no such host\n" + mark + "-LINE \x1b[31m\xff"
    if pick == 5:
        return mark + " %s%n%x%p{0}\\x41\r" + mark + "\x00tail"
    if pick == 6:
        start = rng.randrange(256)
        return (mark + every[start:] + every[:start])[:cap]
    if pick == 7:
        return mark + "\x9b31m\x85\x7f\x08\x08\x08\x07"
    if pick == 8:
        return mark + "".join(chr(rng.randrange(256)) for _ in range(rng.randrange(cap)))
    return mark + "-%d" % rng.randrange(1 << 30)


class HostileStream:
    """A seeded stream of hostile messages to a client that has entered the
    world, driven by the server's timers: at a rate, item after item, each
    reproducible from the seed and its index alone (its datagrams' bytes but
    for the AES layer's random IVs), on the socket the client listens to;
    pings between them; the client's ping replies timed. Every item is
    written to the side channel first as "dgram item S PORT - hostile
    SEED:INDEX KIND CLASS WAY", and each datagram it sends as "dgram out"
    with that tag in front of its WHAT."""

    def __init__(self, server, seed, seconds, rate, skip, first):
        self.server, self.seed, self.skip = server, seed, set(skip)
        now = time.monotonic()
        self.start, self.end = now, now + seconds
        self.rate, self.first, self.index, self.due = rate, first, first, now
        self.ping_due = now
        self.at = self.before = 1
        self.kit = kit_records()
        # The stamp of the last hand-over from each socket that the client
        # acknowledged (and so applied: the stream's stamps only grow).
        self.stamps = {}
        self.stamp = 1000.0
        self.late = []
        self.next_late = FIRST_LATE_SOCKET
        # (due, order, action) of what an item left for later.
        self.tasks, self.order = [], 0
        self.replies = []
        self.items = 0
        self.tag = ""
        self.ready_seen = 0
        # A hand-over sent and not yet acknowledged: (from socket, its id,
        # to socket, its stamp), or None.
        self.moving = None
        self.stopped, self.stopped_at = False, None

    # ---- timing

    def running(self):
        return not self.stopped and time.monotonic() < self.end

    def next_due(self):
        dues = [t[0] for t in self.tasks[:1]]
        if self.running():
            dues += [self.due, self.ping_due]
        return min(dues) if dues else None

    def run(self, now):
        while self.tasks and self.tasks[0][0] <= now:
            heapq.heappop(self.tasks)[2]()
        if not self.running():
            return
        if self.ping_due <= now:
            self.tag = "hostile ping"
            self.send(self.at, "AesPingMsg", {"time": now - self.start, "activityWord": 0})
            self.ping_due = now + HOSTILE_PING_S
        # A server that fell behind skips ahead rather than flooding.
        self.due = max(self.due, now - 1.0)
        while self.due <= now and self.running():
            try:
                self.item(self.index)
            except Exception as e:  # one bad item is reported, the stream goes on
                self.server.log("item", self.at, self.server.destination(self.at), "-",
                                "hostile %d:%d failed: %s %s" % (self.seed, self.index,
                                                                 type(e).__name__, e))
            self.index += 1
            self.items += 1
            self.due += 1.0 / self.rate

    def later(self, seconds, action):
        """Runs the action after the seconds, under the current item's tag."""
        tag = self.tag

        def tagged():
            self.tag = tag
            action()
        self.order += 1
        heapq.heappush(self.tasks, (time.monotonic() + seconds, self.order, tagged))

    def heard(self, s, cls, values):
        """A message from the client: its ping replies are timed, its
        acknowledgement of a hand-over under way moves the stream along."""
        if cls == "AesPingMsg":
            self.replies.append((time.monotonic(), self.index))
        if (cls == "AckIdMsg" and self.moving is not None and
                (s, values["ackedId"]) == self.moving[:2]):
            self.follow()

    def status(self):
        """ok STATE items=N replies=N maxgap=SECONDS gapstart=SECONDS
        gapitems=FIRST-LAST: the longest time without a ping reply from the
        start (or a reply) to the next reply, or to the end (now while it
        runs), where it began counted from the start, and the items sent in
        it."""
        end = self.stopped_at if self.stopped else min(time.monotonic(), self.end)
        marks = ([(self.start, self.first)] + [r for r in self.replies if r[0] <= end] +
                 [(end, self.index)])
        gap, at, first, last = max((b[0] - a[0], a[0], a[1], b[1])
                                   for a, b in zip(marks, marks[1:]))
        return "ok %s items=%d replies=%d maxgap=%.2f gapstart=%.2f gapitems=%d-%d" % (
            "running" if self.running() else "done", self.items, len(self.replies), gap,
            at - self.start, first, last)

    def stop(self):
        if not self.stopped:
            self.stopped, self.stopped_at = True, min(time.monotonic(), self.end)

    # ---- sending

    def log_item(self, text):
        self.tag = "hostile %d:%d %s" % (self.seed, self.index, text)
        self.server.log("item", self.at, self.server.destination(self.at), "-", self.tag)

    def emit(self, s, datagram, frame, what):
        """A datagram from socket s; from the socket that handed the client
        over while s is a port that has not opened yet (the client drops
        those: they come from its old server)."""
        if s not in self.server.socks:
            s = self.before if self.before in self.server.socks else 1
        self.server.emit(s, datagram, frame, self.tag + ": " + what)

    def next_id(self, s):
        got = self.server.next_id.get(s, 1)
        self.server.next_id[s] = (got + 1) & 0xFFFFFFFF
        return got

    def record(self, cls, values, s=None):
        """The class's record with a fresh id of the socket (when it has
        one); a writer that cannot pack (an inconsistent ground grid) gives
        its empty record of type 0."""
        if has_id(cls) and "id" not in values:
            values["id"] = self.next_id(self.at if s is None else s)
        writer = messages.pack(cls, values)
        if writer.type is not None:
            return struct.pack(">QQ", writer.type, 0)
        return messages.record(cls, writer.bytes_with(None))

    def send_bytes(self, s, record, plain=False):
        """One record as one message, through the AES layer unless plain."""
        message = record if plain else aes_encode(self.server.key, record)
        number = self.server.take_frame_number()
        frames = cut_frames(message, FRAGMENT, number)
        what = ("plain " if plain else "aes ") + self.short(record)
        for index, frame in enumerate(frames):
            self.emit(s, frame, "%d:%d/%d" % (number, index, len(frames)), what)

    def send(self, s, cls, values, plain=False):
        record = self.record(cls, values, s)
        self.send_bytes(s, record, plain)
        return record

    @staticmethod
    def short(data):
        """A record as the peers decode it, or its first bytes in hex."""
        text = record_text(data)
        return text if len(text) <= 400 else text[:400] + "..."

    def frame(self, message, number=None, index=0, count=1):
        return build_frame(message, self.server.take_frame_number() if number is None
                           else number, index, count)

    def raw(self, s, datagram, what):
        self.emit(s, datagram, "-", "%s %s" % (what, tohex(datagram[:64])))

    # ---- items

    def item(self, index, seed=None):
        """Item index of the seed (the stream's unless given): its class by
        the index, its kind, way and values by a generator seeded with the
        seed and the index."""
        if seed is not None:
            self.seed = seed
        rng = random.Random("%d:%d" % (self.seed, index))
        cls = HOSTILE_CLASSES[index % len(HOSTILE_CLASSES)]
        kinds = [(k, w) for k, w in HOSTILE_KINDS if k not in self.skip]
        kind = rng.choices([k for k, _ in kinds], [w for _, w in kinds])[0]
        getattr(self, "item_" + kind)(rng, cls)

    def hostile_values(self, rng, fields):
        """Values of the fields at their extremes (message ids included;
        the sender replaces those)."""
        values = {}
        for f in fields:
            if isinstance(f, messages.Group):
                values.update(self.hostile_values(rng, f.fields))
            elif isinstance(f, messages.Number):
                values[f.name] = extreme_number(rng, f.fmt)
            elif isinstance(f, (messages.BoolByte, messages.Flags, messages.Choice)):
                for name in f.names():
                    values[name] = rng.random() < 0.5
            elif isinstance(f, messages.Text):
                values[f.name] = hostile_text(rng, f.cap)
            elif isinstance(f, messages.ByteArray):
                n = rng.choice((f.low, f.high, rng.randint(f.low, f.high)))
                values[f.name] = bytes(rng.randrange(256) for _ in range(n))
            elif isinstance(f, messages.Nested):
                values[f.name] = self.hostile_record(rng, f.accept)
            elif isinstance(f, (messages.Vec3Parts, messages.Vec3Block)):
                fmt = f.fmt if isinstance(f, messages.Vec3Parts) else ">d"
                values[f.name] = tuple(extreme_number(rng, fmt) for _ in range(3))
            elif isinstance(f, messages.Array):
                values[f.name] = self.hostile_array(rng, f)
            elif isinstance(f, messages.Interleaved):
                for a in f.arrays:
                    values[a.name] = self.hostile_array(rng, a)
            elif isinstance(f, messages.List):
                values[f.name] = self.hostile_list(rng, f)
            elif isinstance(f, messages.GroundGrid):
                values.update(self.hostile_grid(rng))
        return values

    @staticmethod
    def hostile_array(rng, a):
        got = [extreme_number(rng, a.fmt) for _ in range(a.n)]
        return bytes(got) if a.fmt == ">B" else got

    def hostile_list(self, rng, f):
        """Up to 255 hostile elements, as many as fit half a datagram."""
        n = min(f.high, rng.choice((0, 1, 2, rng.randrange(3, 40), 255)))
        items, room = [], MESSAGE_ROOM // 2
        for _ in range(n):
            one = self.hostile_values(rng, f.fields)
            values = [one[sub.name] for sub in f.fields]
            item = values[0] if len(values) == 1 else values
            w = messages.Writer()
            f.pack(w, {f.name: [item]})
            room -= len(w.bytes_with(None))
            if room < 0:
                break
            items.append(item)
        return items

    def hostile_record(self, rng, accept):
        """A nested record: one of the kits' of a type the field takes,
        that record cut short, changed in a few bytes or made of random
        bytes, one of a type it does not take, or an empty one."""
        types = sorted(accept) if accept else sorted(t for t in self.kit if t != 206) or [18]
        rtype = rng.choice(types)
        own = self.kit.get(rtype) or [messages.Rec(rtype, b"")]
        base = rng.choice(own)
        pick = rng.randrange(6)
        if pick == 0:
            return base
        if pick == 1:
            return messages.Rec(rtype, base.payload[:rng.randrange(len(base.payload) + 1)])
        if pick == 2:
            payload = bytearray(base.payload)
            for _ in range(rng.randint(1, 4)):
                if payload:
                    payload[rng.randrange(len(payload))] = rng.randrange(256)
            return messages.Rec(rtype, bytes(payload))
        if pick == 3:
            return messages.Rec(rtype, bytes(rng.randrange(256)
                                             for _ in range(rng.randrange(300))))
        if pick == 4:
            others = sorted(t for t in self.kit if not accept or t not in accept)
            return rng.choice(self.kit[rng.choice(others)]) if others else messages.Rec(0)
        return messages.Rec(0)

    def hostile_grid(self, rng):
        """A ground grid near the own tile with hostile records and effects,
        or bounds that describe more tiles than the bytes hold."""
        if rng.random() < 0.5:
            w, h = rng.randint(1, 6), rng.randint(1, 6)
            n = w * h
            cells = [self.hostile_record(rng, None) if rng.random() < 0.5 else messages.Rec(0)
                     for _ in range(n)]
            effects = [rng.randrange(1 << 16) for _ in range(n)]
            return {"minX": OWN_TILE[0] - 2, "minZ": OWN_TILE[1] - 2, "maxX": OWN_TILE[0] - 3 + w,
                    "maxZ": OWN_TILE[1] - 3 + h, "cellCount": n, "cellRecords": cells,
                    "cellEffects": effects}
        bounds = [extreme_number(rng, ">h") for _ in range(4)]
        return {"minX": bounds[0], "minZ": bounds[1], "maxX": bounds[2], "maxZ": bounds[3],
                "cellCount": 0, "cellRecords": [], "cellEffects": []}

    def extreme_writer(self, rng, cls):
        """A writer of the class's fields at their extremes, booleans and
        flags bytes with bits beyond 0 and 1 now and then; lists shrink
        until the message fits one datagram."""
        for _ in range(8):
            values = self.hostile_values(rng, messages.CLASSES[cls].fields)
            values.pop("id", None)
            if has_id(cls):
                values["id"] = self.next_id(self.at)
            if cls == "AesHandoverMsg":
                values["handoverStamp"] = self.stale_stamp(rng)
            w = messages.pack(cls, values)
            if sum(len(p) for p in w.parts) <= MESSAGE_ROOM:
                break
        for f in messages.CLASSES[cls].fields:
            if isinstance(f, (messages.BoolByte, messages.Flags)) and rng.random() < 0.3:
                name = f.names()[0]
                if name in w.owners:
                    at = w.owners.index(name)
                    w.parts[at] = bytes(rng.choice((2, 0x80, 0xFF, 0xFE))
                                        for _ in range(len(w.parts[at])))
        return w

    def stale_stamp(self, rng):
        """A stamp the client drops for the current socket: not greater than
        the one it last applied from there."""
        last = self.stamps.get(self.at)
        if last is None:
            return rng.choice(F32_EXTREMES)
        return rng.choice((last, last - 1.0, float("-inf"), float("nan"), -last))

    def sender(self, cls, exact):
        """The socket a record of the class goes from. A hand-over that the
        client applied would take it off the stream's sockets: one whose
        stamp is the stream's stale one (exact) goes from the socket whose
        last stamp the client knows, which drops it; any other from the
        stranger, which the client does not listen to."""
        if cls != "AesHandoverMsg" or (exact and self.at in self.stamps):
            return self.at
        return self.stranger()

    def stranger(self):
        if 3 not in self.server.socks:
            self.server.open_socket(3)
            self.server.next_id.setdefault(3, 1)
        return 3

    def item_extreme(self, rng, cls):
        self.log_item("extreme " + cls)
        w = self.extreme_writer(rng, cls)
        self.send_bytes(self.sender(cls, True), messages.record(cls, w.bytes_with(None)))

    def item_duplicate(self, rng, cls):
        """A message twice with one id, or again after others."""
        self.log_item("duplicate " + cls)
        w = self.extreme_writer(rng, cls)
        record = messages.record(cls, w.bytes_with(None))
        s = self.sender(cls, True)
        self.send_bytes(s, record)
        self.later(rng.uniform(0.0, 2.0), lambda: self.send_bytes(s, record))

    def item_lying(self, rng, cls):
        """A count or length that claims more (or fewer) than follows."""
        w = self.extreme_writer(rng, cls)
        lies = []
        for f in self.flat_fields(messages.CLASSES[cls].fields):
            name = f.names()[0] if f.names() else None
            if name in w.owners and isinstance(
                    f, (messages.Text, messages.ByteArray, messages.List, messages.Nested,
                        messages.GroundGrid)):
                lies.append((f, w.owners.index(name)))
        payload = w.bytes_with(None)
        if not lies:
            self.log_item("lying %s record-length" % cls)
            record = messages.record(cls, payload)
            claim = rng.choice((len(payload) + 1, max(len(payload) - 1, 0), 0xFFFFFFFF,
                                1 << 63))
            self.send_bytes(self.sender(cls, False),
                            record[:8] + struct.pack(">Q", claim) + record[16:])
            return
        f, at = rng.choice(lies)
        part = w.parts[at]
        if isinstance(f, (messages.Text, messages.ByteArray)):
            n = struct.unpack(">I", part[:4])[0]
            claim = rng.choice((n + 1, n + rng.randrange(2, 5000), 0xFFFFFFFF, 0x80000000,
                                0 if n else 1))
            w.parts[at] = struct.pack(">I", claim) + part[4:]
        elif isinstance(f, messages.List):
            width = struct.calcsize(f.fmt)
            n = int.from_bytes(part[:width], "big")
            claim = rng.choice((n + 1, (1 << 8 * width) - 1, 0 if n else 2))
            w.parts[at] = claim.to_bytes(width, "big") + part[width:]
        elif isinstance(f, messages.Nested):
            n = struct.unpack(">Q", part[8:16])[0]
            claim = rng.choice((n + 1, n + 1000, max(n - 1, 0), (1 << 64) - 1, 1 << 63))
            w.parts[at] = part[:8] + struct.pack(">Q", claim) + part[16:]
        else:
            claim = rng.choice((-32768, 32767))
            w.parts[at] = part[:4] + struct.pack(">hh", claim, claim)
        self.log_item("lying %s %s=%d" % (cls, f.names()[0], claim))
        self.send_bytes(self.sender(cls, False), messages.record(cls, w.bytes_with(None)))

    @staticmethod
    def flat_fields(fields):
        for f in fields:
            if isinstance(f, messages.Group):
                yield from HostileStream.flat_fields(f.fields)
            else:
                yield f

    def item_truncated(self, rng, cls):
        """The payload cut short (at a field's edge or anywhere), or longer
        than its fields."""
        w = self.extreme_writer(rng, cls)
        payload = w.bytes_with(None)
        edges = [0]
        for p in w.parts:
            edges.append(edges[-1] + len(p))
        if payload and rng.random() < 0.7:
            cut = rng.choice(edges[:-1]) if rng.random() < 0.5 else rng.randrange(len(payload))
            self.log_item("truncated %s at=%d of %d" % (cls, cut, len(payload)))
            payload = payload[:cut]
        else:
            more = bytes(rng.randrange(256) for _ in range(rng.randint(1, 64)))
            self.log_item("truncated %s extended=%d" % (cls, len(more)))
            payload += more
        self.send_bytes(self.sender(cls, True), messages.record(cls, payload))

    def item_wrongtype(self, rng, cls):
        """The class's payload under another number: another class's, one
        with the high bits set, a reserved or unused one, a record type of
        the world, a request's; or sent plain, without the AES layer."""
        w = self.extreme_writer(rng, cls)
        payload = w.bytes_with(None)
        pick = rng.randrange(7)
        if pick == 0:
            rtype = messages.CLASSES[rng.choice(HOSTILE_CLASSES)].type
        elif pick == 1:
            rtype = rng.choice((1 << 32, 1 << 63, 0xFFFFFFFF << 32)) | messages.CLASSES[cls].type
        elif pick == 2:
            rtype = rng.choice(sorted(messages.RESERVED))
        elif pick == 3:
            rtype = rng.choice((17, 24, 37, 41, 47, 55, 61, 68, 70, 72, 73, 75, 135, 166, 175,
                                177, 179, 181, 188, 192, 194, 199, 216, 255, 0xFFFFFFFF))
        elif pick == 4:
            rtype = rng.choice(sorted(messages.RECORD_TYPES))
        elif pick == 5:
            rtype = rng.choice((12, 14, 67, 85, 88, 92, 95, 111, 113, 129, 143, 205))
        else:
            rtype = messages.CLASSES[cls].type
        if rtype == messages.CLASSES["AesForceLogoutMsg"].type:
            rtype = messages.CLASSES["AesLogoutNoticeMsg"].type
        record = struct.pack(">QQ", rtype, len(payload)) + payload
        plain = pick == 6 or rng.random() < 0.1
        self.log_item("wrongtype %s type=%d%s" % (cls, rtype, " plain" if plain else ""))
        handover = rtype & 0xFFFFFFFF == messages.CLASSES["AesHandoverMsg"].type
        s = self.sender("AesHandoverMsg", cls == "AesHandoverMsg") if handover else self.at
        self.send_bytes(s, record, plain)

    def item_nak(self, rng, cls):
        """Plain naks with hostile texts, or a short run of "Fail34" closed
        by a message the client decodes, which resets its count."""
        if rng.random() < 0.5:
            text = hostile_text(rng, messages.TEXT_CAP)
            self.log_item("nak " + cls)
            self.send(self.at, "NakMsg", {"id": 0, "text": text}, plain=True)
            return
        n = rng.randint(1, FAIL34_BURST)
        self.log_item("nak %s fail34=%d" % (cls, n))
        for _ in range(n):
            self.send(self.at, "NakMsg", {"id": 0, "text": "Fail34"}, plain=True)
        self.send(self.at, "AesPingMsg", {"time": 1.0, "activityWord": 0})

    def item_dialog(self, rng, cls):
        """Two to five messages that open a dialog, prompt or box, one right
        after the other, with hostile texts now and then."""
        picks = [rng.choice(DIALOG_OPENERS) for _ in range(rng.randint(2, 5))]
        self.log_item("dialog %s %s" % (cls, ",".join(picks)))
        for name in picks:
            values = SAMPLES[name](self.server) if name in SAMPLES else {}
            if name == "AesLogoutNoticeMsg":
                values = {"seconds": rng.choice((1.0, 30.0, 1e9, float("nan"), -5.0))}
            elif name == "AesVitalsChangeMsg":
                values = {"hpChange": -32768, "hp": 0, "mp": rng.randrange(65536),
                          "sp": rng.randrange(65536)}
            elif name == "AesPopupMsg":
                values = {"text": HOSTILE_MARK + " box %d %s" % (self.index, hostile_text(rng, 900))}
            for f in self.flat_fields(messages.CLASSES[name].fields):
                if isinstance(f, messages.Text) and rng.random() < 0.3:
                    values[f.name] = hostile_text(rng, f.cap)
            self.send(self.at, name, values)

    def item_reentry(self, rng, cls):
        """The world entry once more, as it was or at its extremes, up to
        three times."""
        n = rng.randint(1, 3)
        extreme = rng.random() < 0.5
        self.log_item("reentry %s times=%d%s" % (cls, n, " extreme" if extreme else ""))
        for _ in range(n):
            if extreme:
                w = self.extreme_writer(rng, "AesGameInitMsg")
                self.send_bytes(self.at, messages.record("AesGameInitMsg", w.bytes_with(None)))
            else:
                values = dict(self.server.init_fields)
                values["player"] = read_record_file(self.server.init_record)
                self.send(self.at, "AesGameInitMsg", values)

    def item_handover(self, rng, cls):
        """The client moved on: to a port opened only after a wait, to
        another open game socket, or to the same socket again; the notice,
        the ready text and number and the map id at their extremes."""
        values = {"serverAddress": LOOPBACK, "mapId": extreme_number(rng, ">H"),
                  "notice": hostile_text(rng, messages.TEXT_CAP),
                  "initText": hostile_text(rng, messages.TEXT_CAP),
                  "initNumber": extreme_number(rng, ">H")}
        if rng.random() < 0.5:
            values["mapId"] = rng.randrange(35)
        pick = rng.randrange(3)
        if self.at not in self.server.socks or self.moving is not None:
            self.log_item("handover %s none: %s" % (cls, "port %s not open yet" % self.at
                                                  if self.moving is None else "one under way"))
            return
        if pick == 0:
            wait = rng.uniform(0.1, LATE_OPEN_MAX_S)
            to, port = self.next_late, self.reserve_port()
            self.next_late += 1
            self.log_item("handover %s late=%d wait=%.2f map=%d" % (cls, port, wait,
                                                                    values["mapId"]))
            self.hand_over(to, port, values)
            self.later(wait, lambda: self.open_late(to, port))
            return
        to = self.at if pick == 1 else (2 if self.at != 2 else 1)
        self.log_item("handover %s to=%s map=%d" % (cls, to, values["mapId"]))
        self.hand_over(to, self.server.port_of(to), values)

    def hand_over(self, to, port, values):
        """A hand-over the client applies (its stamp the largest yet), from
        the socket it listens to, resent until the client acknowledges it:
        only then does the stream follow the client there, so a hand-over
        that a hostile frame before it swallowed moves neither."""
        self.stamp += 1.0
        values = dict(values, serverPort=port, handoverStamp=self.stamp)
        record = self.send(self.at, "AesHandoverMsg", values)
        self.server.resends[(self.at, values["id"])] = Resend(
            self.at, record, False, time.monotonic() + self.server.resend_interval,
            self.server.resend_times)
        self.moving = (self.at, values["id"], to, self.stamp)

    def follow(self):
        """The client took the hand-over under way: it listens to the new
        socket now, and keeps the stamp for the old one."""
        old, _, to, stamp = self.moving
        self.moving = None
        self.stamps[old] = stamp
        self.before, self.at = old, to
        self.ready_seen = len(self.server.handled_of("AesReadyForInitMsg", to))
        if to in self.server.socks:
            self.later(LATE_READY_WAIT_S, lambda: self.ready_or_again(to))

    @staticmethod
    def reserve_port():
        """A port no socket holds now (nothing answers there until it
        opens)."""
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        probe.bind((LOOPBACK, 0))
        port = probe.getsockname()[1]
        probe.close()
        return port

    def open_late(self, s, port):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            sock.bind((LOOPBACK, port))
        except OSError as e:
            sock.close()
            self.server.log("item", s, self.server.destination(s), "-",
                            "hostile late port %d did not open: %s" % (port, e))
            return
        self.server.socks[s] = sock
        self.server.next_id.setdefault(s, 1)
        self.late.append(s)
        if s == self.at:
            self.later(LATE_READY_WAIT_S, lambda: self.ready_or_again(s))
        # Only the sockets the stream may still send from stay open.
        keep = {self.at, self.before, self.moving[2] if self.moving else None}
        for old in self.late[:-2]:
            if old not in keep:
                self.server.socks.pop(old).close()
                self.late.remove(old)

    def ready_or_again(self, s):
        """A client whose ready messages all went before the port opened is
        handed over to it once more, from it."""
        if s != self.at or self.moving is not None or not self.running():
            return
        if len(self.server.handled_of("AesReadyForInitMsg", s)) > self.ready_seen:
            return
        self.tag = "hostile %d:%d handover again" % (self.seed, self.index)
        self.hand_over(s, self.server.port_of(s), {"serverAddress": LOOPBACK, "mapId": 28})

    def item_frame(self, rng, cls):
        """A message of the class (or bytes that are none) with its frames
        abused."""
        ways = [w for w in FRAME_WAYS if w not in self.skip]
        way = rng.choice(ways)
        extreme = rng.random() < 0.5
        if cls == "AesHandoverMsg":
            # Only the stale stamp keeps a whole one harmless.
            extreme = True
            if self.at not in self.stamps:
                cls = "AesChatMsg"
        self.log_item("frame %s %s" % (cls, way))
        w = self.extreme_writer(rng, cls) if extreme else None
        if w is None:
            values = SAMPLES[cls](self.server) if cls in SAMPLES else {}
            try:
                record = self.record(cls, values)
            except (struct.error, TypeError, KeyError):
                record = self.record("AesChatMsg", {"text": HOSTILE_MARK})
        else:
            record = messages.record(cls, w.bytes_with(None))
        message = aes_encode(self.server.key, record)
        s = self.at
        if way == "magic-only":
            self.raw(s, MAGIC, way)
        elif way == "claim-65000":
            self.raw(s, MAGIC + struct.pack(">H", 65000) + bytes(7), way)
        elif way == "claim-more":
            frame = self.frame(message)
            more = rng.randint(1, 64)
            self.raw(s, frame[:3] + struct.pack(">H", len(frame) + more) + frame[5:], way)
        elif way == "split":
            self.fragments(s, message, rng, shuffle=True)
        elif way == "missing":
            self.fragments(s, message, rng, drop=True)
        elif way == "interleave":
            other = aes_encode(self.server.key, self.record("AesChatMsg", {
                "text": HOSTILE_MARK + " between", "sender": HOSTILE_MARK}))
            a = self.pieces(message, rng)
            b = self.pieces(other, rng)
            na, nb = self.server.take_frame_number(), self.server.take_frame_number()
            frames = []
            for k in range(max(len(a), len(b))):
                if k < len(a):
                    frames.append(build_frame(a[k], na, k, len(a)))
                if k < len(b):
                    frames.append(build_frame(b[k], nb, k, len(b)))
            for f in frames:
                self.raw(s, f, way)
        elif way == "repeat-fragment":
            self.fragments(s, message, rng, repeat=True)
        elif way == "index-beyond":
            pieces = self.pieces(message, rng)
            number = self.server.take_frame_number()
            for k, p in enumerate(pieces):
                index = k if k + 1 < len(pieces) else rng.choice((len(pieces), 200, 255))
                self.raw(s, build_frame(p, number, index, len(pieces)), way)
        elif way == "count-zero":
            self.raw(s, self.frame(message, count=0), way)
        elif way == "count-255":
            self.raw(s, self.frame(message, count=255), way)
        elif way == "bad-checksum":
            frame = bytearray(self.frame(message))
            frame[rng.randrange(10, len(frame))] ^= 1 << rng.randrange(8)
            self.raw(s, bytes(frame), way)
        elif way == "trailing":
            self.raw(s, self.frame(message) + bytes(rng.randrange(1, 256)
                                                    for _ in range(rng.randint(1, 40))), way)
        elif way == "two-frames":
            self.raw(s, self.frame(message) + self.frame(aes_encode(
                self.server.key, self.record("AesPingMsg", {"time": 2.0}))), way)
        elif way == "garbage-front":
            front = bytes(rng.randrange(256) for _ in range(rng.randint(1, 40)))
            self.raw(s, front.replace(MAGIC[:1], b"\x00") + self.frame(message), way)
        elif way == "random":
            self.raw(s, bytes(rng.randrange(256) for _ in range(rng.randint(1, 2000))), way)
        elif way == "empty":
            self.raw(s, b"", way)
        elif way == "tiny-length":
            frame = self.frame(message)
            self.raw(s, frame[:3] + struct.pack(">H", rng.choice((0, 5, 11))) + frame[5:], way)
        elif way == "oversize":
            big = bytes(rng.randrange(256) for _ in range(CLIENT_MESSAGE_CAP + 100))
            number = self.server.take_frame_number()
            for k, p in enumerate((big[:FRAGMENT], big[FRAGMENT:])):
                self.raw(s, build_frame(p, number, k, 2), way)
        else:
            self.send_bytes(self.stranger(), record)

    def pieces(self, message, rng):
        n = rng.randint(2, 5)
        size = max(1, -(-len(message) // n))
        return [message[i:i + size] for i in range(0, len(message), size)]

    def fragments(self, s, message, rng, shuffle=False, drop=False, repeat=False):
        pieces = self.pieces(message, rng)
        number = self.server.take_frame_number()
        frames = [build_frame(p, number, k, len(pieces)) for k, p in enumerate(pieces)]
        if shuffle:
            rng.shuffle(frames)
        if drop and len(frames) > 1:
            del frames[rng.randrange(len(frames))]
        if repeat:
            frames.insert(rng.randrange(len(frames) + 1), rng.choice(frames))
        for f in frames:
            self.raw(s, f, "fragment")


# Commands whose arguments are the rest of the line, not words.
WHOLE_LINE = {"send", "handover", "nak", "garbage", "init", "add", "walk", "run", "remove",
              "swing", "charge", "cast", "sample", "grid", "drop", "quests", "equipchange",
              "trade", "pings"}
# The client messages the server answers by itself beyond acks and readies,
# and the method that answers each.
ANSWERED = {"AesWalkMsg": "echo_step", "AesRunMsg": "echo_step", "AesWhoIsMsg": "answer_who_is",
            "AesShopListRequestMsg": "answer_shop_list",
            "AesGetGuildMembersMsg": "answer_guild_members",
            "AesLogoutRequestMsg": "answer_logout", "AesStopLogoutRequestMsg": "answer_stop_logout"}
# The player records a cast charge may carry (a player's as others see it).
CHARGE_PLAYER_RECORD_TYPES = (118, 15)


def ref_text(ref):
    """An entity ref as a REF word: id=N for an NPC, name=TEXT for a player."""
    name, entity_id = ref
    return "name=" + messages.format_value(name) if name else "id=%d" % entity_id


def split_options(rest, names, positional=None):
    """Leading option words (name=value or a bare name), then either the
    class name (positional None) or that many words, then the rest of the
    line."""
    opts, words = {}, rest.split(" ")
    i = 0
    while i < len(words) and (words[i] in names or words[i].split("=", 1)[0] in names
                              and "=" in words[i]):
        name, _, value = words[i].partition("=")
        opts[name] = value
        i += 1
    if positional is None:
        return opts, words[i] if i < len(words) else "", " ".join(words[i + 1:])
    return opts, words[i:i + positional], " ".join(words[i + positional:])


def sock_of(opts):
    s = int(opts.get("from", "1") or 1)
    if s not in (1, 2, 3):
        raise ValueError("no socket %d" % s)
    return s


def filter_sock(opts):
    for w in opts:
        if w.startswith("from="):
            return int(w[5:])
    return None


def serve(server, whole_line):
    """Announces the ports, then answers one command line at a time until
    quit, the end of input or two idle minutes. Commands named in
    whole_line take the rest of their line as one argument."""
    server.write(server.cmd_ports())
    pending = b""
    last_command = time.monotonic()
    while True:
        while b"\n" not in pending:
            got = server.pump([0], last_command + IDLE_LIMIT_S)
            if not got:
                return
            chunk = os.read(0, 65536)
            if not chunk:
                return
            pending += chunk
        raw, _, pending = pending.partition(b"\n")
        last_command = time.monotonic()
        line = raw.decode("latin-1").strip()
        name, _, rest = line.partition(" ")
        if not name:
            continue
        if name == "quit":
            return
        handler = getattr(server, "cmd_" + name, None)
        try:
            if handler is None:
                answer = "fail unknown"
            elif name in whole_line:
                answer = handler(rest)
            else:
                answer = handler(*rest.split())
        except Exception as e:  # a bad request is answered, never fatal
            answer = "fail error %s %s" % (type(e).__name__, e)
        server.write(answer)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: game_server.py KEY_HEX [SEED]")
    key = bytes.fromhex(sys.argv[1])
    if len(key) != 32:
        sys.exit("the session key is 32 bytes")
    server = GameServer(key, int(sys.argv[2]) if len(sys.argv) == 3 else 1)
    serve(server, WHOLE_LINE)

if __name__ == "__main__":
    main()
