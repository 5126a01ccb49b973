#!/usr/bin/env python3
"""Writes src/session/msg_queue_table.h: the game screen's 78 message queues.

Each row is the queue's index (its place in the pump's drain order), the
message type, the message class, the word printed when a message of the
class does not unpack, and whether the receive thread tests the message's
sequence number against the recent ones (shop and spell lists are queued
every time they come).
"""

from table_output import banner, cpp_string, write_outputs

QUEUES = """
79 | AesWalkMsg | walk | yes
80 | AesRunMsg | run | yes
91 | AesMoveRejectMsg | rejectMove | yes
83 | AesStopMovementMsg | stop movement | yes
84 | AesBattleModeMsg | battle mode | yes
81 | AesAddEntityMsg | add entity | yes
82 | AesRemoveEntityMsg | remove entity | yes
87 | AesSwingMsg | swing | yes
165 | AesGreetMsg | greet | yes
90 | AesHungerMsg | hunger | yes
89 | AesVitalsChangeMsg | regen | yes
71 | AesLogoutNoticeMsg | logoutNotice | yes
69 | AesForceLogoutMsg | forceLogout | yes
96 | AesChatMsg | chat | yes
98 | AesRepResponseMsg | repResponse | yes
105 | AesRepChangedMsg | repChanged | yes
104 | AesCheckRepResponseMsg | checkRepResp | yes
107 | AesPlayerConnectedMsg | pConn | yes
102 | AesPfResponseMsg | pfResponse | yes
108 | AesSkillChangedMsg | skillChanged | yes
109 | AesSkillDownChangedMsg | skDownMsg | yes
112 | AesCastChargeMsg | chargeMsg | yes
114 | AesCastMsg | castMsg | yes
115 | AesCastFailedMsg | castFailedMsg | yes
116 | AesDmgMsg | dmgMsg | yes
117 | AesEffectChangeMsg | effChangeMsg | yes
119 | AesWhInventoryMsg | whInvMsg | yes
121 | AesRestatMsg | restatMsg | yes
122 | AesEquipEndMsg | equipEndMsg | yes
123 | AesEquipChangeMsg | equipChangeMsg | yes
125 | AesEquipMsg | equipMsg | yes
126 | AesUnequipMsg | unequipMsg | yes
128 | AesOwnerUpdateMsg | ownerUpdateMsg | yes
131 | AesGroundInfoMsg | groundInfoMsg | yes
167 | AesDropItemMsg | dropItemMsg | yes
133 | AesPickUpResponseMsg | pickUpResponseMsg | yes
132 | AesPlayerPickedUpMsg | playerPickedUpMsg | yes
137 | AesTradeStatusMsg | tradeStatusMsg | yes
139 | AesExpMsg | expMsg | yes
141 | AesConsumeResponseMsg | consumeMsg | yes
142 | AesPgpMsg | pgpMsg | yes
144 | AesShopListMsg | shopListMsg | no
146 | AesPurchaseResponseMsg | purchaseMsg | yes
148 | AesRepairResponseMsg | repairMsg | yes
150 | AesSellResponseMsg | sellMsg | yes
43 | NakMsg | nak | yes
152 | AesSpellListMsg | spellListMsg | no
154 | AesSpellResponseMsg | spellMsg | yes
156 | AesCitizenshipResponseMsg | citizenshipMsg | yes
158 | AesCreateGuildRespMsg | createGuildMsg | yes
159 | AesDisbandGuildMsg | disbandMsg | yes
160 | AesJoinGuildRequestMsg | joinGuildReqMsg | yes
161 | AesJoinGuildResponseMsg | joinGuildRespMsg | yes
162 | AesKickGuildMemberMsg | kickMsg | yes
164 | AesGuildMembersMsg | gmMsg | yes
168 | AesCritChangeMsg | critChangeMsg | yes
169 | AesManuMsg | manuMsg | yes
170 | AesAlchemyMsg | alchemyMsg | yes
171 | AesFishingMsg | fishingMsg | yes
173 | AesReviveMsg | reviveMsg | yes
174 | AesPlayerKillMsg | playerKillMsg | yes
176 | AesPendingShutdownMsg | pendingShutdownMsg | yes
178 | AesSpecialUseMsg | specialUseMsg | yes
182 | AesFootstepMsg | footstepMsg | yes
186 | AesPretendMsg | pretendMsg | yes
196 | AesAdminKickMsg | adminKickMsg | yes
197 | AesAdminBanMsg | adminBanMsg | yes
198 | AesAdminNameChangeMsg | adminNameChangeMsg | yes
200 | AesPartyMsg | partyMsg | yes
201 | AesPartyListMsg | partyListMsg | yes
203 | AesPartyVitalMsg | partyVitalMsg | yes
207 | AesQuestListMsg | questListMsg | yes
209 | AesQuestsUpdateMsg | questsUpdateMsg | yes
208 | AesQuestRequestMsg | questRequestMsg | yes
210 | AesPopupMsg | popupMsg | yes
211 | AesPvpCapeMsg | pvpCapeMsg | yes
212 | AesHeroCapeMsg | heroCapeMsg | yes
215 | AesUpgradeResponseMsg | upgradeRespMsg | yes
"""

QUEUE_COUNT = 78


def rows():
    parsed = []
    for line in QUEUES.strip().splitlines():
        type_number, cls, kind, dup = (part.strip() for part in line.split("|"))
        parsed.append((int(type_number), cls, kind, dup == "yes"))
    assert len(parsed) == QUEUE_COUNT, len(parsed)
    assert len({r[0] for r in parsed}) == QUEUE_COUNT, "a type with two queues"
    return parsed


def header(table):
    out = [banner("queue_table.py"), "#pragma once\n\n"]
    out.append("// The game screen's inboxes, in the order the message pump drains them:\n")
    out.append("// X(index, type, class, kind word, duplicate filter). The kind word ends\n")
    out.append("// the line printed when a message does not unpack; a queue without the\n")
    out.append("// duplicate filter takes every copy that arrives.\n")
    out.append("#define EQ_MSG_QUEUES(X) \\\n")
    lines = ["    X(%d, %d, %s, %s, %s)" % (i, t, cls, cpp_string(kind), "true" if dup else "false")
             for i, (t, cls, kind, dup) in enumerate(table)]
    out.append(" \\\n".join(lines) + "\n\n")
    out.append("inline constexpr int kMsgQueueCount = %d;\n" % QUEUE_COUNT)
    return "".join(out)


if __name__ == "__main__":
    write_outputs({"src/session/msg_queue_table.h": header(rows())})
