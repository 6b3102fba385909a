/*
 * Checks that a play request stores only the options it was given, and that a cloned event shares
 * its data object with the source.
 */
#include <gtest/gtest.h>

#include "src/event/SoundEvent.h"

using namespace frettle;

namespace {

TEST(SoundEvent, APlayRequestHoldsTheOptionsGiven) {
    auto bare = SoundEvent::play(SoundEvent::BUTTON_TAP);
    EXPECT_EQ(bare.type(), SoundEvent::PLAY_SFX);
    // The one entry is the id; options left unset add no keys.
    EXPECT_EQ(bare.data()->size(), 1u);
    EXPECT_EQ(bare.data()->text(SoundEvent::ID), "UI_CLICK");
    auto full = SoundEvent::play(SoundEvent::PAPER_FOLDING,
                                 {.volume = 0.3, .startTime = 10, .loops = 1, .delay = 500});
    EXPECT_DOUBLE_EQ(full.data()->number(SoundEvent::DELAY), 500);
    EXPECT_DOUBLE_EQ(full.data()->number(SoundEvent::LOOPS), 1);
    SoundEvent copy = full.clone();
    EXPECT_EQ(copy.data(), full.data());
}

}  // namespace
