/*
 * Checks that a view transition command holds its paused tween until it is executed and completes
 * when the tween ends, alone and in a queue. Time passes only through host.advance, in
 * milliseconds, while tween lengths are in seconds, so 0.5 takes 500. Listeners count the start
 * and complete events, and the alpha values show how far a fade has got.
 */
#include <gtest/gtest.h>

#include "runtime/display/DisplayContainer.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/tween/Tween.h"
#include "src/command/AsyncViewControllerCommand.h"
#include "src/toolkit/command/AsyncCommandEvent.h"
#include "src/toolkit/command/AsyncQueue.h"

using namespace frettle;

namespace {

TEST(ViewTransitionCommand, PlaysItsPausedAnimationAndCompletesAtTheEnd) {
    rt::HeadlessHost host;
    auto root = rt::DisplayContainer::create("screen");
    root->setAlpha(0);
    host.stage().addChild(root);
    auto fade = rt::Tween::to(root, 0.5, {rt::Prop::alpha(1)}, {.playback = rt::Playback::Paused});
    auto command = std::make_shared<AsyncViewControllerCommand>(fade, nullptr);
    int starts = 0, completes = 0;
    command->addEventListener(AsyncCommandEvent::START, [&](rt::Event&) { ++starts; });
    command->addEventListener(AsyncCommandEvent::COMPLETE, [&](rt::Event&) { ++completes; });

    // A tween that wasn't paused would be more than halfway through its 500 ms by now.
    host.advance(300);
    EXPECT_DOUBLE_EQ(root->alpha(), 0) << "nothing moves before execute";
    command->execute();
    EXPECT_TRUE(command->running());
    // Half of the fade: alpha has moved, but completion must wait for the second half.
    host.advance(250);
    EXPECT_GT(root->alpha(), 0);
    EXPECT_EQ(completes, 0);
    host.advance(250);
    EXPECT_DOUBLE_EQ(root->alpha(), 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(command->running());
    EXPECT_EQ(command->animation(), nullptr) << "used once, then dropped";
}

TEST(ViewTransitionCommand, QueuedTransitionsRunOneAfterAnother) {
    rt::HeadlessHost host;
    auto closing = rt::DisplayContainer::create("old");
    auto opening = rt::DisplayContainer::create("new");
    opening->setAlpha(0);
    host.stage().addChild(closing);
    host.stage().addChild(opening);
    AsyncQueue queue;
    queue.addCommand(std::make_shared<AsyncViewControllerCommand>(
        rt::Tween::to(closing, 0.3, {rt::Prop::alpha(0)}, {.playback = rt::Playback::Paused}),
        nullptr));
    queue.addCommand(std::make_shared<AsyncViewControllerCommand>(
        rt::Tween::to(opening, 0.5, {rt::Prop::alpha(1)}, {.playback = rt::Playback::Paused}),
        nullptr));
    int completes = 0;
    // Listens to the queue and not to its commands, so two transitions still give one completion.
    queue.addEventListener(AsyncCommandEvent::COMPLETE, [&](rt::Event&) { ++completes; });
    queue.execute();
    // Exactly the length of the closing fade. Had both run together, the opening one would be at
    // three fifths.
    host.advance(300);
    EXPECT_DOUBLE_EQ(closing->alpha(), 0);
    EXPECT_DOUBLE_EQ(opening->alpha(), 0) << "the open starts only after the close completed";
    host.advance(500);
    EXPECT_DOUBLE_EQ(opening->alpha(), 1);
    EXPECT_EQ(completes, 1);
}

}  // namespace
