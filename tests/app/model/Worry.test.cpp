/*
 * Checks a Worry and its actions: defaults, date stamps, ages, JSON form, copying, equality and
 * rejection of malformed input. Most tests build a worry either through its setters or from a
 * parsed JSON object, then compare its fields or its JSON text with an expected value. Stamps and
 * ages depend on the clock and time zone of a HeadlessHost, so a host must be set up before a test
 * stamps anything. Several tests rely on actions being sorted newest first when one is added or a
 * worry is copied, but not when they are read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "src/model/Worry.h"
#include "src/model/WorryAction.h"
#include "src/model/WorryCodec.h"
#include "src/model/WorryFormatError.h"
#include "src/model/WorryStatus.h"
#include "tests/support/LocalTime.h"

using namespace frettle;

using frettle_test::DAY;
using frettle_test::HOUR;
using frettle_test::MINUTE;

namespace {

// Tue Sep 8 21:05:09 GMT+1000 2015
constexpr std::int64_t SEP_8_2015 = 1441710309000;

std::string json(const StoredObject& object) { return object.json(); }

StoredObject parse(const std::string& text) { return StoredObject::parse(text); }

WorryAction action(const std::string& text, const std::string& stamp) {
    WorryAction a;
    a.setText(text);
    a.setDateString(stamp);
    return a;
}

// Lists the action texts in their current order, so one comparison checks both which actions are
// there and how they are sorted.
std::vector<std::string> actionTexts(const Worry& w) {
    std::vector<std::string> texts;
    for (const WorryAction& a : w.actions()) texts.push_back(a.text());
    return texts;
}

// Gives each test its own host, fixed to Sydney time and to the same starting moment. The expected
// stamps with GMT+1000 depend on both settings.
struct WorryTest : ::testing::Test {
    rt::HeadlessHost host;
    void SetUp() override {
        host.clock().setTimeZone("Australia/Sydney");
        host.clock().setEpochMs(SEP_8_2015);
    }
};

TEST_F(WorryTest, NewWorryHasDefaultsAndAStoredFormWithNulls) {
    Worry w;
    ASSERT_TRUE(w.id());
    // The 4 opening the third group is the UUID version, and the fourth group must open with 8, 9,
    // a or b, which is the variant. Being static, the pattern is compiled once.
    static const std::regex uuidV4(
        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(*w.id(), uuidV4)) << *w.id();
    EXPECT_EQ(w.text(), "");
    EXPECT_EQ(w.status(), WorryStatus::UNRESOLVED);
    EXPECT_FALSE(w.saved());
    EXPECT_EQ(w.worryCount(), 0);
    EXPECT_TRUE(w.actions().empty());
    EXPECT_EQ(w.createdDateString(), std::nullopt);
    EXPECT_EQ(w.statusDateString(), std::nullopt);
    EXPECT_EQ(w.getTimeDeltaStatus(), std::nullopt);
    EXPECT_EQ(w.getTimeDeltaCreated(), std::nullopt);
    EXPECT_EQ(w.getFormattedStatusDate(), "");

    EXPECT_EQ(json(w.toObject()),
              R"({"id":")" + *w.id() +
                  R"(","text":"","saved":false,"status":"UNRESOLVED","createdDateString":null,)"
                  R"("statusDateString":null,"worryCount":0,"actions":[]})");

    // A set drops duplicates, so any repeated id would leave fewer than 100 entries.
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) ids.insert(*Worry().id());
    EXPECT_EQ(ids.size(), 100u);
}

TEST_F(WorryTest, StatusesAreStoredAsSpelled) {
    EXPECT_EQ(WorryStatus::UNRESOLVED, "UNRESOLVED");
    EXPECT_EQ(WorryStatus::SCRUNCHED, "Scrunched");
    EXPECT_EQ(WorryStatus::SOLVED, "SOLVED");
    EXPECT_EQ(WorryStatus::UNSOLVEABLE, "UNSOLVEABLE");
    Worry w;
    w.setStatus(WorryStatus::SCRUNCHED);
    EXPECT_NE(json(w.toObject()).find(R"("status":"Scrunched")"), std::string::npos);
}

TEST_F(WorryTest, StampsAreTheLocalTimeOfTheRuntimeClock) {
    Worry w;
    w.timeStampCreation();
    EXPECT_EQ(w.createdDateString(), "Tue Sep 8 21:05:09 GMT+1000 2015");
    EXPECT_EQ(w.getCreationDate().epochMs(), SEP_8_2015);

    // One day, five hours and 59 minutes after 21:05:09 on the 8th is 03:04:09 on the 10th. The
    // delta is {1, 5} because the leftover minutes are dropped, not rounded up to a sixth hour.
    host.clock().setEpochMs(SEP_8_2015 + DAY + 5 * HOUR + 59 * MINUTE);
    w.timeStampStatusChange();
    EXPECT_EQ(w.statusDateString(), "Thu Sep 10 03:04:09 GMT+1000 2015");
    EXPECT_EQ(w.getTimeDeltaStatus(), (TimeDelta{1, 5}));
    EXPECT_EQ(w.getFormattedStatusDate(), "September 10, 2015.");

    // Restamping replaces the parsed date too.
    host.clock().setEpochMs(SEP_8_2015 + 3 * HOUR);
    // Now three hours after creation, so the delta must fall from {1, 5} to {0, 3}. A date still
    // held from the earlier stamp would give the old answer.
    w.timeStampStatusChange();
    EXPECT_EQ(w.getTimeDeltaStatus(), (TimeDelta{0, 3}));
}

TEST_F(WorryTest, AgeIsMeasuredToNow) {
    Worry w;
    w.timeStampCreation();
    EXPECT_EQ(w.getTimeDeltaCreated(), (TimeDelta{0, 0}));
    // The 59 minutes again check that a part hour is dropped: the age is two days and three hours.
    host.advance(2 * DAY + 3 * HOUR + 59 * MINUTE);
    EXPECT_EQ(w.getTimeDeltaCreated(), (TimeDelta{2, 3}));
    EXPECT_EQ(w.getTimeDeltaStatus(), std::nullopt);  // no status change yet
}

TEST_F(WorryTest, DeltasNeedBothStampsAndAreNaNForUnreadableOnes) {
    struct Case {
        std::optional<std::string> created, status;
        bool deltaStatus, statusIsNumber, deltaCreated, createdIsNumber;
    };
    const std::string good = "Tue Sep 8 21:05:09 GMT+1000 2015";
    // A missing stamp gives no delta at all, while an unreadable one gives a delta that is not a
    // number. The age since creation depends on the created stamp alone, so "yesterday" as the
    // status stamp leaves it a number.
    const Case cases[] = {
        {std::nullopt, good, false, false, false, false},
        {good, std::nullopt, false, false, true, true},
        {good, "yesterday", true, false, true, true},
        {"last week", good, true, false, true, false},
    };
    for (const Case& c : cases) {
        Worry w;
        w.setCreatedDateString(c.created);
        w.setStatusDateString(c.status);
        auto s = w.getTimeDeltaStatus();
        auto a = w.getTimeDeltaCreated();
        EXPECT_EQ(s.has_value(), c.deltaStatus);
        EXPECT_EQ(a.has_value(), c.deltaCreated);
        if (s) {
            EXPECT_EQ(s->isNumber(), c.statusIsNumber);
        }
        if (a) {
            EXPECT_EQ(a->isNumber(), c.createdIsNumber);
        }
    }
    Worry unreadable;
    unreadable.setStatusDateString("yesterday");
    EXPECT_FALSE(unreadable.getStatusDate().isValid());
    EXPECT_EQ(unreadable.getFormattedStatusDate(), "");
}

// Unlike a default-constructed worry, one built from an object gets no generated id and no
// UNRESOLVED status: what the object lacks stays empty. Without an id a worry equals nothing, not
// even itself, so two such worries with the same text are still different.
TEST_F(WorryTest, ReadingAnObjectAppliesNoDefaults) {
    Worry w(parse(R"({"text":"the rent"})"));
    EXPECT_EQ(w.text(), "the rent");
    EXPECT_EQ(w.worryCount(), 0);
    EXPECT_EQ(w.id(), std::nullopt);
    EXPECT_EQ(w.status(), "");
    EXPECT_EQ(w.createdDateString(), std::nullopt);
    EXPECT_TRUE(w.actions().empty());
    Worry twin(parse(R"({"text":"the rent"})"));
    EXPECT_FALSE(w.equals(twin));
    EXPECT_FALSE(w.equals(w));
    EXPECT_FALSE(Worry().equals(w));
    // A missing id is written as null and read back as missing.
    EXPECT_EQ(json(w.toObject()).rfind(R"({"id":null,)", 0), 0u);
    EXPECT_EQ(Worry(w.toObject()).id(), std::nullopt);
}

TEST_F(WorryTest, ReadingLeavesAbsentMembersAsTheyWere) {
    Worry w;
    w.setText("exams");
    w.setCreatedDateString("Tue Sep 8 21:05:09 GMT+1000 2015");
    auto id = w.id();
    // A null text counts as absent and leaves "exams" in place. The stamps differ: for them null
    // is a value that clears the field, as the second read shows.
    w.fromObject(parse(R"({"worryCount":4,"text":null})"));
    EXPECT_EQ(w.worryCount(), 4);
    EXPECT_EQ(w.id(), id);
    EXPECT_EQ(w.text(), "exams");
    EXPECT_EQ(w.createdDateString(), "Tue Sep 8 21:05:09 GMT+1000 2015");
    // A null stamp is an unset stamp.
    w.fromObject(parse(R"({"createdDateString":null})"));
    EXPECT_EQ(w.createdDateString(), std::nullopt);
    EXPECT_FALSE(w.getCreationDate().isValid());
}

TEST_F(WorryTest, StoredFormRoundTrips) {
    Worry w;
    w.setText("Ünïcödé \"quoted\" \\ and\nnewline");
    w.setSaved(true);
    w.setStatus(WorryStatus::SCRUNCHED);
    w.timeStampCreation();
    w.setStatusDateString("Thu Sep 10 03:04:09 GMT+1000 2015");
    // A negative count is kept as it is, neither rejected nor raised to zero.
    w.setWorryCount(-7);
    w.addAction(action("call", "Wed Sep 9 10:00:00 GMT+1000 2015"));
    w.addAction(action("write", "Thu Sep 10 10:00:00 GMT+1000 2015"));
    auto stored = w.toObject();
    // The order of the keys is part of the stored form, so this compares the list in sequence.
    EXPECT_EQ(stored.keys(),
              (std::vector<std::string>{"id", "text", "saved", "status", "createdDateString",
                                        "statusDateString", "worryCount", "actions"}));
    Worry back(stored);
    EXPECT_EQ(json(back.toObject()), json(stored));
    EXPECT_TRUE(back.equals(w));
    EXPECT_EQ(back.text(), w.text());
    EXPECT_EQ(back.worryCount(), -7);
    EXPECT_TRUE(back.saved());
    // The older "call" was added first, yet "write" leads, because adding sorts newest first and
    // the round trip keeps that order.
    EXPECT_EQ(actionTexts(back), (std::vector<std::string>{"write", "call"}));
}

TEST_F(WorryTest, WholeNumbersWrittenAsDecimalsCountAsIntegers) {
    // The value decides, not the spelling: 3.0 and 1e2 are whole and are accepted, while 2.5 is
    // refused among the malformed cases below. The last line is the lowest 32-bit integer.
    EXPECT_EQ(Worry(parse(R"({"worryCount":3.0})")).worryCount(), 3);
    EXPECT_EQ(Worry(parse(R"({"worryCount":1e2})")).worryCount(), 100);
    EXPECT_EQ(Worry(parse(R"({"worryCount":-2147483648})")).worryCount(), -2147483648);
}

TEST_F(WorryTest, StoredActionsKeepTheirOrderUntilTheNextAdd) {
    Worry w(parse(R"({"id":"a","actions":[
        {"text":"middle","dateString":"Wed Sep 9 10:00:00 GMT+1000 2015"},
        {"text":"oldest","dateString":"Tue Sep 8 10:00:00 GMT+1000 2015"},
        {"text":"newest","dateString":"Thu Sep 10 10:00:00 GMT+1000 2015"}]})"));
    // Reading keeps the stored order even though it is not by date. The first add then sorts the
    // whole list, not just the new action.
    EXPECT_EQ(actionTexts(w), (std::vector<std::string>{"middle", "oldest", "newest"}));
    // Offsets count: noon on the 8th in New York is 02:00 on the 9th in Sydney.
    w.addAction(action("added", "Wed Sep 9 01:00:00 GMT+1000 2015"));
    w.addAction(action("west", "Tue Sep 8 12:00:00 GMT-0400 2015"));
    EXPECT_EQ(actionTexts(w),
              (std::vector<std::string>{"newest", "middle", "west", "added", "oldest"}));
    EXPECT_EQ(w.actions().front().getFormattedDate(), "September 10, 2015.");
}

// Unreadable dates cannot be compared in a meaningful way, so they could upset a sort that does
// not allow for them. The test asks that no action is lost and that the readable dates never rise
// from front to back. Where the unreadable ones end up is left open.
TEST_F(WorryTest, ActionsWithUnreadableDatesDoNotBreakTheOrder) {
    Worry w;
    // Every third action, 14 of the 40, has no readable date. From i = 28 the days repeat, but the
    // seconds still differ: i = 1 and i = 29 both fall on the 2nd, at 12:00:01 and 12:00:29.
    for (int i = 0; i < 40; ++i)
        w.addAction(action(
            std::to_string(i),
            i % 3 == 0 ? "never"
                       : DateUtil::formatTimeStamp({2015, 9, 1 + i % 28, 12, 0, i, 0, 0, 600})));
    ASSERT_EQ(w.actions().size(), 40u);
    // Starting from the largest possible time lets the first readable date pass, whatever it is.
    Date previous = Date::fromEpochMs(std::numeric_limits<std::int64_t>::max());
    for (const WorryAction& a : w.actions()) {
        Date d = a.getDate();
        if (!d.isValid()) continue;
        EXPECT_FALSE(d > previous);
        previous = d;
    }
}

TEST_F(WorryTest, ClonesShareNoActions) {
    Worry w;
    w.setText("money");
    w.setWorryCount(2);
    w.timeStampCreation();
    w.addAction(action("budget", "Wed Sep 9 10:00:00 GMT+1000 2015"));
    WorryPtr c = w.clone();
    EXPECT_TRUE(c->equals(w));
    EXPECT_EQ(c->text(), "money");
    EXPECT_EQ(c->worryCount(), 2);
    EXPECT_EQ(c->createdDateString(), w.createdDateString());
    ASSERT_EQ(c->actions().size(), 1u);
    // Edits an action in place through the clone. The address and text checks below show that the
    // clone now has its own action, and the last lines that the original still holds only
    // "budget".
    c->editActions([](auto actions) { actions[0].setText("changed"); });
    EXPECT_NE(&c->actions()[0], &w.actions()[0]);
    EXPECT_EQ(c->actions()[0].text(), "changed");
    c->setText("other");
    c->addAction(action("more", "Thu Sep 10 10:00:00 GMT+1000 2015"));
    EXPECT_EQ(actionTexts(w), (std::vector<std::string>{"budget"}));
    EXPECT_EQ(w.text(), "money");
}

// Copies share their fields until one changes, and each worry keeps its stored text until it
// changes: every way of changing a worry must unshare it and drop that text.
TEST_F(WorryTest, EveryChangeUnsharesTheCopyAndRenewsTheStoredText) {
    Worry other(parse(R"({"id":"other","text":"o","worryCount":5,"actions":[
        {"text":"x","dateString":"Fri Sep 11 10:00:00 GMT+1000 2015"}]})"));
    struct Case {
        const char* what;
        std::function<void(Worry&)> change;
    };
    // Each change must give a result that differs from the starting worry, or the last check in
    // the loop fails. A new way to change a Worry needs an entry here.
    const Case cases[] = {
        {"setId", [](Worry& w) { w.setId("renamed"); }},
        {"setText", [](Worry& w) { w.setText("new text"); }},
        {"setSaved", [](Worry& w) { w.setSaved(true); }},
        {"setStatus", [](Worry& w) { w.setStatus(WorryStatus::SOLVED); }},
        {"setCreatedDateString",
         [](Worry& w) { w.setCreatedDateString("Mon Sep 7 09:00:00 GMT+1000 2015"); }},
        {"setStatusDateString",
         [](Worry& w) { w.setStatusDateString("Mon Sep 7 09:00:00 GMT+1000 2015"); }},
        {"setWorryCount", [](Worry& w) { w.setWorryCount(12); }},
        {"timeStampCreation", [](Worry& w) { w.timeStampCreation(); }},
        {"timeStampStatusChange", [](Worry& w) { w.timeStampStatusChange(); }},
        {"addAction",
         [](Worry& w) { w.addAction(action("new", "Sat Sep 12 10:00:00 GMT+1000 2015")); }},
        {"editActions text",
         [](Worry& w) { w.editActions([](auto actions) { actions[1].setText("edited"); }); }},
        {"editActions date",
         [](Worry& w) {
             w.editActions([](auto actions) {
                 actions[1].setDateString("Sat Sep 12 10:00:00 GMT+1000 2015");
             });
         }},
        {"fromObject", [](Worry& w) { w.fromObject(parse(R"({"text":"read","actions":[]})")); }},
        {"copy", [&other](Worry& w) { w.copy(other); }},
    };
    for (const Case& c : cases) {
        // Runs each change once on the original and once on the clone, since either side may be
        // the one that has to stop sharing.
        for (bool changeTheClone : {false, true}) {
            Worry original(parse(R"({"id":"orig","text":"t","status":"UNRESOLVED","actions":[
                {"text":"old","dateString":"Tue Sep 8 10:00:00 GMT+1000 2015"},
                {"text":"older","dateString":"Mon Sep 7 10:00:00 GMT+1000 2015"}]})"));
            WorryPtr twin = original.clone();
            Worry& changed = changeTheClone ? *twin : original;
            const Worry& kept = changeTheClone ? original : *twin;
            // Both stored texts are asked for before the change, so each worry has one to keep.
            // Without this, a change that forgot to drop the old text would go unnoticed.
            const std::string before = kept.storedJson();
            ASSERT_EQ(changed.storedJson(), before);

            c.change(changed);
            EXPECT_EQ(kept.storedJson(), before) << c.what;
            // Compares the fields themselves as well as the kept text, because an unchanged text
            // could hide a field altered through the shared data.
            EXPECT_EQ(json(kept.toObject()), before) << c.what;
            // The changed worry's text must match one built afresh from its fields, and the next
            // line makes sure that it really moved on.
            EXPECT_EQ(changed.storedJson(), json(changed.toObject())) << c.what;
            EXPECT_NE(changed.storedJson(), before) << c.what;
        }
    }
}

TEST_F(WorryTest, CopyTakesOverEveryFieldAndSortsTheActions) {
    Worry source(parse(R"({"id":"src","text":"t","saved":true,"status":"SOLVED",
        "createdDateString":"Tue Sep 8 21:05:09 GMT+1000 2015",
        "statusDateString":"Wed Sep 9 21:05:09 GMT+1000 2015","worryCount":9,"actions":[
        {"text":"old","dateString":"Tue Sep 8 10:00:00 GMT+1000 2015"},
        {"text":"new","dateString":"Thu Sep 10 10:00:00 GMT+1000 2015"}]})"));
    Worry target;
    // This action must vanish: copying replaces the target's actions and does not merge the two
    // lists.
    target.addAction(action("dropped", "Fri Sep 11 10:00:00 GMT+1000 2015"));
    target.copy(source);
    EXPECT_EQ(target.id(), "src");
    EXPECT_EQ(target.text(), "t");
    EXPECT_TRUE(target.saved());
    EXPECT_EQ(target.status(), "SOLVED");
    EXPECT_EQ(target.createdDateString(), source.createdDateString());
    EXPECT_EQ(target.statusDateString(), source.statusDateString());
    EXPECT_EQ(target.getTimeDeltaStatus(), (TimeDelta{1, 0}));
    EXPECT_EQ(target.worryCount(), 9);
    // The target is sorted newest first, while the source keeps the order it was read in.
    EXPECT_EQ(actionTexts(target), (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(actionTexts(source), (std::vector<std::string>{"old", "new"}));

    // Copying onto itself keeps everything.
    source.copy(source);
    EXPECT_EQ(actionTexts(source), (std::vector<std::string>{"old", "new"}));
    EXPECT_EQ(source.id(), "src");
}

// Two new worries have the same text and status but different ids, so they are not equal. Copying
// takes over the id, after which different text makes no difference. A null pointer is accepted
// and equals nothing.
TEST_F(WorryTest, EqualityIsById) {
    Worry a;
    Worry b;
    EXPECT_FALSE(a.equals(b));
    EXPECT_FALSE(a.equals(nullptr));
    b.copy(a);
    b.setText("different text");
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(a.equals(&b));
}

TEST_F(WorryTest, DescribesItselfForTheLog) {
    Worry w(parse(R"({"id":"x1","text":"Ärger über die Nachbarn und die Miete","worryCount":3})"));
    // An empty stamp is allowed, and the action still counts in the description.
    w.addAction(action("talk", ""));
    // The text is cut after 25 characters, not 25 bytes: Ä and ü take two bytes each in UTF-8, so
    // a cut by bytes would end sooner and could split a letter.
    EXPECT_EQ(w.toString(),
              "[ Worry id=x1 text=Ärger über die Nachbarn u worryCount=3 actions=1 ]");
    EXPECT_EQ(Worry(parse("{}")).toString(), "[ Worry id=null text= worryCount=0 actions=0 ]");
}

class MalformedWorry : public ::testing::TestWithParam<const char*> {};

// A failed read must change nothing, so the whole object has to be checked before any field is
// assigned. The worry starts with text, a count and an action so that a partial write would show.
// This fixture does not derive from WorryTest, so the test makes its own host.
TEST_P(MalformedWorry, ThrowsAndLeavesTheWorryUnchanged) {
    rt::HeadlessHost host;
    Worry w;
    w.setText("kept");
    w.setWorryCount(5);
    w.addAction(action("kept action", "Tue Sep 8 10:00:00 GMT+1000 2015"));
    const std::string before = json(w.toObject());
    StoredObject bad = parse(GetParam());
    EXPECT_THROW(w.fromObject(bad), WorryFormatError);
    EXPECT_EQ(json(w.toObject()), before);
    EXPECT_THROW(Worry{bad}, WorryFormatError);
}

// Values are not converted: "3", true and "true" are refused where another type is expected, and
// 3000000000 does not fit a signed 32-bit integer. The last case has a good text before a bad
// action, so assigning members as they are read would leave "ok" behind.
INSTANTIATE_TEST_SUITE_P(
    Objects, MalformedWorry,
    ::testing::Values(R"([])", R"("a worry")", R"(42)", R"({"worryCount":"3"})",
                      R"({"worryCount":2.5})", R"({"worryCount":3000000000})",
                      R"({"worryCount":true})", R"({"text":5})", R"({"text":{"t":1}})",
                      R"({"id":7})", R"({"saved":"true"})", R"({"saved":0})",
                      R"({"status":["UNRESOLVED"]})", R"({"createdDateString":1441710309000})",
                      R"({"statusDateString":false})", R"({"actions":{}})", R"({"actions":"none"})",
                      R"({"actions":[5]})", R"({"actions":[{"text":"ok","dateString":"x"},null]})",
                      R"({"actions":[{"text":1,"dateString":"x"}]})",
                      R"({"text":"ok","actions":[{"text":"a","dateString":2015}]})"));

TEST_F(WorryTest, MessagesNameTheBadMember) {
    // The first action lacks a dateString, which is no error. The index in the message counts from
    // zero, so the second action is actions[1].
    try {
        (void)Worry(parse(R"({"actions":[{"text":"a"},{"text":"b","dateString":1}]})"));
        // Reached only if nothing was thrown. Without it the test would pass with no message
        // checked.
        FAIL() << "no error";
    } catch (const WorryFormatError& e) {
        EXPECT_STREQ(e.what(), "actions[1]: member \"dateString\" must be a string, not a number");
    }
}

TEST_F(WorryTest, ActionHasExactlyTwoMembersAndAStampFromNow) {
    WorryAction a;
    EXPECT_EQ(json(a.toObject()), R"({"text":"","dateString":""})");
    EXPECT_FALSE(a.getDate().isValid());
    EXPECT_EQ(a.getFormattedDate(), "");
    a.setText("ring the bank");
    a.timeStamp();
    EXPECT_EQ(json(a.toObject()),
              R"({"text":"ring the bank","dateString":"Tue Sep 8 21:05:09 GMT+1000 2015"})");
    EXPECT_EQ(a.getFormattedDate(), "September 8, 2015.");
    WorryAction read(parse(R"({"text":"t","dateString":"Wed Sep 9 10:00:00 GMT+1000 2015"})"));
    EXPECT_EQ(read.text(), "t");
    // From 21:05:09 on the 8th to 10:00:00 on the 9th is 12 hours, 54 minutes and 51 seconds, the
    // last written as 51000 milliseconds.
    EXPECT_EQ(read.getDate().epochMs(), SEP_8_2015 + 12 * HOUR + 54 * MINUTE + 51000);
    WorryAction c = read.clone();
    // Changing the clone's text must not reach the action it was cloned from.
    c.setText("u");
    EXPECT_EQ(read.text(), "t");
}

}  // namespace
