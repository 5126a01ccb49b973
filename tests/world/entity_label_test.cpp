// The three overhead texts as a draw places them (text, size, colour, rise,
// lifetime), without GL, and the fade of a leaving entity.
#include <gtest/gtest.h>

#include <string>

#include "entity_test_support.h"
#include "world/npc.h"

namespace {

using EntityLabel = EntityTest;

// Each case holds the value given to showDamage, whether the NPC plays a corpse, and the expected
// text, frame size and colour kind.
struct DamageCase {
    const char* name;
    int32_t damage;
    bool corpse;
    const char* text;
    double width;
    double height;
    bool healing;
};

class DamageNumber : public EntityTest, public ::testing::WithParamInterface<DamageCase> {};

// At full height (t >= the climb time) the frame has its full size.
TEST_P(DamageNumber, showsTheMagnitudeInItsSizeAndColour) {
    Npc npc;
    npc.setType(8);  // label height 1.9
    npc.showDamage(GetParam().damage, 1.0f);
    if (GetParam().corpse) {
        npc.setPretendingCorpse(true);
    }
    // 0.5 s is past the climb time, so the frame has reached its full size.
    advance(0.5);
    const OverheadText label = npc.damageNumberLabel();
    ASSERT_TRUE(label.visible);
    EXPECT_EQ(label.text, GetParam().text);
    EXPECT_NEAR(label.width, GetParam().width, 1e-12);
    EXPECT_NEAR(label.height, GetParam().height, 1e-12);
    // With label height 1.9 the number ends 1.9 + 0.2 = 2.1 above the feet. Type 0's height of 1.0
    // likewise gives h = 1.2 in the rise test below.
    EXPECT_NEAR(label.anchor.y, npc.position.y + 2.1, 1e-12);
    if (GetParam().healing) {
        EXPECT_EQ(label.colour, (std::array<float, 4>{0.4f, 1.0f, 0.4f, 0.8f}));
    } else {
        EXPECT_EQ(label.colour, (std::array<float, 4>{0.6f, 0.0f, 0.0f, 0.8f}));
    }
}

// Magnitudes up to 107 use the 0.6 by 0.4 frame, 108 to 342 use 1.15 by 0.75, and 343 or more read
// "CRITICAL" at 2 by 1. Zero reads "*FAILED*". Negative values show their magnitude as healing. A
// corpse appends "!".
constexpr DamageCase kDamage[] = {
    {"healing", -50, false, "50", 0.6, 0.4, true},
    {"failedAttack", 0, false, "*FAILED*", 1.15, 0.75, false},
    {"smallHit", 107, false, "107", 0.6, 0.4, false},
    {"largeHit", 108, false, "108", 1.15, 0.75, false},
    {"largestNumber", 342, false, "342", 1.15, 0.75, false},
    {"critical", 343, false, "CRITICAL", 2.0, 1.0, false},
    {"onACorpse", 342, true, "342!", 1.15, 0.75, false},
    {"criticalOnACorpse", 9999, true, "CRITICAL!", 2.0, 1.0, false},
};
// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(World, DamageNumber, ::testing::ValuesIn(kDamage),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EntityLabel, theDamageNumberRisesAndGrowsThenGoesAfterOneAndAHalfSeconds) {
    Npc npc;
    npc.setType(0);  // label height 1.0
    npc.position = Vec3d(2.0, 3.0, 4.0);
    npc.showDamage(20, 1.0f);
    const double h = 1.2;
    OverheadText label = npc.damageNumberLabel();
    // The number starts a third of the way up and at a third of its full width: 0.4 above the feet
    // and 0.2 wide.
    EXPECT_NEAR(label.anchor.y, 3.0 + h / 3, 1e-12);
    EXPECT_NEAR(label.width, 0.6 / 3, 1e-12);
    EXPECT_EQ(label.anchor.x, 2.0);
    EXPECT_EQ(label.anchor.z, 4.0);
    advance(0.05);
    label = npc.damageNumberLabel();
    // After 0.05 s it has risen 0.35, a rate of 7 per second.
    EXPECT_NEAR(label.anchor.y, 3.0 + 0.35 + h / 3, 1e-12);
    advance(0.07);  // 0.12 s >= (h - h / 3) / 7
    EXPECT_NEAR(npc.damageNumberLabel().anchor.y, 3.0 + h, 1e-12);
    // The clock now stands at 0.05 + 0.07 + 1.379 = 1.499 s, so the number still shows. The next
    // 0.001 s reaches 1.5 s and hides it.
    advance(1.379);
    EXPECT_TRUE(npc.damageNumberLabel().visible);
    advance(0.001);
    EXPECT_FALSE(npc.damageNumberLabel().visible);
}

TEST_F(EntityLabel, castAndChatTextsRiseAndEndAtTheirTimeouts) {
    Npc npc;
    npc.position = Vec3d(1.0, 0.5, 1.0);
    npc.castText = "Fire Ball!";
    npc.castTimer.restart();
    npc.setChatText("well met");
    OverheadText cast = npc.castLabel();
    ASSERT_TRUE(cast.visible);
    // The cast text starts 1.0 above the position (0.5 + 1.0) and the chat text 0.8 above it
    // (1.3).
    EXPECT_NEAR(cast.anchor.y, 1.5, 1e-12);
    EXPECT_NEAR(cast.width, 2.5 / 1.8, 1e-12);
    EXPECT_NEAR(cast.height, 0.45 / 1.8, 1e-12);
    EXPECT_EQ(cast.colour, (std::array<float, 4>{0.859f, 0.078f, 0.067f, 1.0f}));
    OverheadText chat = npc.chatLabel();
    ASSERT_TRUE(chat.visible);
    EXPECT_NEAR(chat.anchor.y, 1.3, 1e-12);
    EXPECT_NEAR(chat.width, 5.0 * 0.8 / 2.1, 1e-12);

    // In 0.2 s the cast text rises 0.8 and the chat text 1.0, so both reach 2.3. In the next 0.1 s
    // the chat text rises 0.3 more and reaches its full height of 0.5.
    advance(0.2);
    EXPECT_NEAR(npc.castLabel().anchor.y, 2.3, 1e-12);
    EXPECT_NEAR(npc.chatLabel().anchor.y, 2.3, 1e-12);
    EXPECT_NEAR(npc.chatLabel().height, 0.5 * 1.8 / 2.1, 1e-12);
    advance(0.1);
    EXPECT_NEAR(npc.chatLabel().anchor.y, 2.6, 1e-12);
    EXPECT_NEAR(npc.chatLabel().height, 0.5, 1e-12);

    advance(2.6);  // 2.9 s: the cast text still shows
    EXPECT_TRUE(npc.castLabel().visible);
    // At 3.0 s, equal to castTimeout, the cast text is hidden, while the chat text lives until 10
    // s.
    advance(0.1);
    EXPECT_FALSE(npc.castLabel().visible);
    // The draw then empties it; without renderers nothing is drawn.
    npc.drawCastText();
    EXPECT_TRUE(npc.castText.empty());
    EXPECT_EQ(npc.chatText, "well met");
    // The clock is now at 10.0 s, the chat timeout.
    advance(7.0);
    EXPECT_FALSE(npc.chatLabel().visible);
    npc.drawChatText();
    EXPECT_TRUE(npc.chatText.empty());
}

// A hit hides the cast text at once. The text itself stays until the next draw empties it.
TEST_F(EntityLabel, aHitRemovesTheCastTextAtOnce) {
    Npc npc;
    npc.castText = "Heal!";
    npc.castTimer.restart();
    npc.showDamage(3, 1.0f);
    EXPECT_FALSE(npc.castLabel().visible);
    npc.drawCastText();
    EXPECT_TRUE(npc.castText.empty());
}

TEST_F(EntityLabel, theTimeoutsAreTheConfiguredDefaults) {
    EXPECT_DOUBLE_EQ(Entity::castTimeout(), 3.0);
    EXPECT_DOUBLE_EQ(Entity::chatTimeout(), 10.0);
}

// x is the value given to setFade, and alpha is the opacity it must yield.
struct FadeCase {
    const char* name;
    double x;
    double alpha;
};

class Fade : public ::testing::TestWithParam<FadeCase> {};

TEST_P(Fade, keepsTheOpacityBetweenOneTenthAndOne) {
    Npc npc;
    npc.setFade(GetParam().x);
    EXPECT_DOUBLE_EQ(npc.alpha, GetParam().alpha);
}

// The opacity is 1 - x, with x held within 0 to 0.9. So 0.25 gives 0.75, 0.95 gives 0.1 and -1
// gives 1.
constexpr FadeCase kFades[] = {
    {"beyondTheEnd", 0.95, 1.0 - 0.9},
    {"beforeTheStart", -1.0, 1.0},
    {"aQuarter", 0.25, 0.75},
    {"atTheEnd", 0.9, 1.0 - 0.9},
    {"atTheStart", 0.0, 1.0},
};
INSTANTIATE_TEST_SUITE_P(World, Fade, ::testing::ValuesIn(kFades),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
