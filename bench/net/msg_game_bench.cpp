// Cost of the field lists' unpack against hand-written BinaryData reads of
// the same bytes, on two game messages of the receive thread's busiest
// kinds: AesQuestsUpdateMsg (two interleaved pairs of fixed arrays, 225
// payload bytes) and AesPartyListMsg with 255 members (a counted list of
// small records). Prints the ratios after the runs.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "field_list_ratios.h"
#include "net/msg/party_quest_msgs.h"

namespace {

// One loop fills both arrays using completedQuests' size, so pendingQuests must be at least as
// long. The products wrap in uint8_t: i = 99 gives 693, stored as 181.
AesQuestsUpdateMsg questState() {
    AesQuestsUpdateMsg m;
    m.id = 7;
    for (size_t i = 0; i < m.completedQuests.size(); ++i) {
        m.completedQuests[i] = static_cast<uint8_t>(i * 7);
        m.pendingQuests[i] = static_cast<uint8_t>(i * 13);
    }
    // The last active slot holds kEmptySlot with progress 0.
    m.activeQuestIds = {9, 10, 11, 12, AesQuestsUpdateMsg::kEmptySlot};
    m.activeQuestProgress = {1, 2, 3, 4, 0};
    m.dailyQuestCount = 3;
    return m;
}

// 255 is the most a one-byte member count can hold; names run from member0 to member254, and the
// third level goes up to 254 / 2 = 127.
AesPartyListMsg fullParty() {
    AesPartyListMsg m;
    m.id = 8;
    m.partyId = 77;
    m.text = "Party formed";
    for (int i = 0; i < 255; ++i) {
        m.members.push_back({"member" + std::to_string(i), static_cast<uint8_t>(i),
                             static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)});
    }
    return m;
}

// The same fields, read by hand.
struct PlainQuests {
    // With a 4-byte id, the layout adds up to the 225 payload bytes: 4 + 100 + 100 + 5 × 2 × 2 +
    // 1.
    uint32_t id = 0;
    std::array<uint8_t, 100> completed{}, pending{};
    std::array<uint16_t, 5> ids{}, progress{};
    uint8_t daily = 0;
};

// The record interleaves its arrays: completed[i] then pending[i] for each i, then ids[j] then
// progress[j]. Reading one whole array and then the other would misread every byte after the id.
bool unpackByHand(PlainQuests& m, BinaryData& d) {
    d.rewind();
    if (static_cast<uint32_t>(d.getType()) != TYPE_AES_QUESTS_UPDATE || !d.read(m.id)) {
        return false;
    }
    for (size_t i = 0; i < m.completed.size(); ++i) {
        if (!d.read(m.completed[i]) || !d.read(m.pending[i])) {
            return false;
        }
    }
    for (size_t j = 0; j < m.ids.size(); ++j) {
        if (!d.read(m.ids[j]) || !d.read(m.progress[j])) {
            return false;
        }
    }
    return d.read(m.daily);
}

struct PlainParty {
    uint32_t id = 0;
    uint32_t partyId = 0;
    std::string text;
    std::vector<PartyMember> members;
};

// members is cleared first because the same PlainParty is reused on every iteration; without it,
// each unpack would append another 255 members.
bool unpackByHand(PlainParty& m, BinaryData& d) {
    d.rewind();
    m.members.clear();
    // A one-byte count caps the list at 255. A uint8_t loop index always stays below count, so it
    // never wraps.
    uint8_t count = 0;
    if (static_cast<uint32_t>(d.getType()) != TYPE_AES_PARTY_LIST || !d.read(m.id) ||
        !d.read(m.partyId) || !d.readString(m.text, 100) || !d.read(count)) {
        return false;
    }
    for (uint8_t i = 0; i < count; ++i) {
        PartyMember member;
        if (!d.readString(member.memberName, 100) || !d.read(member.hpLevel) ||
            !d.read(member.mpLevel) || !d.read(member.spLevel)) {
            return false;
        }
        m.members.push_back(std::move(member));
    }
    return true;
}

// Checks the hand-read values only once, after the timed loop.
bool sameQuests(const PlainQuests& p, const AesQuestsUpdateMsg& m) {
    return p.id == m.id && p.completed == m.completedQuests && p.pending == m.pendingQuests &&
           p.ids == m.activeQuestIds && p.progress == m.activeQuestProgress &&
           p.daily == m.dailyQuestCount;
}

bool sameParty(const PlainParty& p, const AesPartyListMsg& m) {
    if (p.id != m.id || p.partyId != m.partyId || p.text != m.text ||
        p.members.size() != m.members.size()) {
        return false;
    }
    for (size_t i = 0; i < p.members.size(); ++i) {
        const PartyMember& a = p.members[i];
        const PartyMember& b = m.members[i];
        if (a.memberName != b.memberName || a.hpLevel != b.hpLevel || a.mpLevel != b.mpLevel ||
            a.spLevel != b.spLevel) {
            return false;
        }
    }
    return true;
}

// The record is packed once, outside the loop, so only unpack is timed. A wrong read is reported
// after the timing, by skipping the run with an error.
template <class M>
void fieldList(benchmark::State& state, const M& sent) {
    BinaryData record = sent.pack();
    M got;
    for (auto _ : state) {
        benchmark::DoNotOptimize(got.unpack(record));
    }
    if (!(got == sent)) {
        state.SkipWithError("the field list read other values");
    }
}

// Plain and M are different types, so the comparison comes in as a function, sameQuests or
// sameParty.
template <class Plain, class M, class Same>
void handWritten(benchmark::State& state, const M& sent, Same same) {
    BinaryData record = sent.pack();
    Plain got;
    for (auto _ : state) {
        benchmark::DoNotOptimize(unpackByHand(got, record));
    }
    if (!same(got, sent)) {
        state.SkipWithError("the hand-written reads read other values");
    }
}

void fieldListQuests(benchmark::State& state) {
    fieldList(state, questState());
}

void handWrittenQuests(benchmark::State& state) {
    handWritten<PlainQuests>(state, questState(), sameQuests);
}

void fieldListParty(benchmark::State& state) {
    fieldList(state, fullParty());
}

void handWrittenParty(benchmark::State& state) {
    handWritten<PlainParty>(state, fullParty(), sameParty);
}

// Each fieldList<X> and handWritten<X> pair is what runFieldListRatios divides.
BENCHMARK(fieldListQuests);
BENCHMARK(handWrittenQuests);
BENCHMARK(fieldListParty);
BENCHMARK(handWrittenParty);

}  // namespace

// Prints the ratios for Quests and Party after all runs.
int main(int argc, char** argv) {
    return runFieldListRatios(argc, argv, {"Quests", "Party"});
}
