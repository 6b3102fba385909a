/*
 * Checks the order in which an AsyncQueue runs its commands and the START and COMPLETE events it
 * sends. The commands, the fixture's COMPLETE listener and one test's own listener write to a
 * single shared log, so comparing one vector proves the order across all of them. A test adds
 * steps, calls execute and then finishes steps by hand; finishing one is what makes the queue
 * start the next. A synchronous step finishes itself, so its part of the run happens inside the
 * call that started it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/toolkit/command/AbstractAsyncCommand.h"
#include "src/toolkit/command/AsyncCommandEvent.h"
#include "src/toolkit/command/AsyncQueue.h"

using namespace frettle;

namespace {

// A command that completes when told, or at once inside execute.
class StepCommand : public AbstractAsyncCommand {
public:
    StepCommand(std::string name, std::vector<std::string>& log, bool synchronous = false)
        : _name(std::move(name)), _log(log), _synchronous(synchronous) {}
    void execute(rt::Event* e = nullptr) override {
        AbstractAsyncCommand::execute(e);
        _log.push_back("run " + _name);
        if (_synchronous) finish();
    }
    void finish() {
        // Logged before onComplete, because that call may start the next command or end the run at
        // once; the other way round, "run b" would come before "done a".
        _log.push_back("done " + _name);
        onComplete();
    }

private:
    std::string _name;
    // A reference, so the vector has to outlive the command; the fixture declares log before
    // queue, which destroys it after the queue.
    std::vector<std::string>& _log;
    bool _synchronous;
};

// Derives from Command but not from AbstractAsyncCommand, which gives addCommand something to
// refuse.
class PlainCommand : public Command {
public:
    void execute(rt::Event*) override {}
};

struct Queue : ::testing::Test {
    std::vector<std::string> log;
    AsyncQueue queue;
    int starts = 0, completes = 0;
    void SetUp() override {
        queue.addEventListener(AsyncCommandEvent::START, [this](rt::Event&) { ++starts; });
        queue.addEventListener(AsyncCommandEvent::COMPLETE, [this](rt::Event&) {
            ++completes;
            log.push_back("queue complete");
        });
    }
    std::shared_ptr<StepCommand> step(const std::string& name, bool sync = false) {
        return std::make_shared<StepCommand>(name, log, sync);
    }
};

TEST_F(Queue, ThreeCommandsRunInOrderWithOneStartAndOneComplete) {
    auto a = step("a"), b = step("b"), c = step("c");
    for (auto& cmd : {a, b, c}) ASSERT_TRUE(queue.addCommand(cmd));
    queue.execute();
    EXPECT_TRUE(queue.running());
    EXPECT_EQ(log, (std::vector<std::string>{"run a"}));
    a->finish();
    b->finish();
    // Two of three are done; COMPLETE waits for the last.
    EXPECT_EQ(completes, 0);
    c->finish();
    EXPECT_EQ(log, (std::vector<std::string>{"run a", "done a", "run b", "done b", "run c",
                                             "done c", "queue complete"}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(queue.running());
    EXPECT_EQ(queue.length(), 0u);
}

TEST_F(Queue, SynchronousCompletionStartsTheNextInsideTheSameCall) {
    queue.addCommand(step("a", true));
    queue.addCommand(step("b", true));
    queue.execute();
    EXPECT_EQ(log,
              (std::vector<std::string>{"run a", "done a", "run b", "done b", "queue complete"}));
}

TEST_F(Queue, CallersCompleteListenerHearsBeforeTheQueueMovesOn) {
    auto a = step("a"), b = step("b");
    a->addEventListener(AsyncCommandEvent::COMPLETE,
                        [this](rt::Event&) { log.push_back("caller heard a"); });
    queue.addCommand(a);
    queue.addCommand(b);
    queue.execute();
    a->finish();
    EXPECT_EQ(log, (std::vector<std::string>{"run a", "done a", "caller heard a", "run b"}));
}

TEST_F(Queue, RemoveAllDuringARunLetsTheRunningCommandFinish) {
    auto a = step("a"), b = step("b");
    queue.addCommand(a);
    queue.addCommand(b);
    queue.execute();
    // Drops b, which is still waiting, but not a, which already runs; finishing a then ends the
    // run with COMPLETE.
    queue.removeAll();
    a->finish();
    EXPECT_EQ(log, (std::vector<std::string>{"run a", "done a", "queue complete"}));
}

TEST_F(Queue, CommandsAddedDuringARunAreRunByIt) {
    auto a = step("a"), late = step("late");
    queue.addCommand(a);
    queue.execute();
    queue.addCommand(late);
    // Starts late, although it was added after execute; one COMPLETE covers both.
    a->finish();
    late->finish();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(log.back(), "queue complete");
    // Refill and run again.
    auto again = step("again", true);
    queue.addCommand(again);
    queue.execute();
    EXPECT_EQ(completes, 2);
}

TEST_F(Queue, DuplicatesAndRefusals) {
    auto a = step("a");
    queue.addCommand(a);
    queue.addCommand(a);
    EXPECT_EQ(queue.length(), 2u);
    EXPECT_TRUE(queue.hasCommand(a));
    // One removal takes out both entries, so the length goes from 2 to 0 and a second removal
    // finds nothing.
    EXPECT_TRUE(queue.removeCommand(a));
    EXPECT_EQ(queue.length(), 0u);
    EXPECT_FALSE(queue.removeCommand(a));
    EXPECT_FALSE(queue.addCommand(std::make_shared<PlainCommand>()));
    EXPECT_EQ(queue.length(), 0u);
}

// No command means no finish to react to: START is sent, COMPLETE is not, and running stays true.
TEST_F(Queue, EmptyQueueStartsAndNeverCompletes) {
    queue.execute();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(queue.running());
}

}  // namespace
