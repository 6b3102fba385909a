/*
 * Tests a list of worries: the order it stores them in, the sorted clones it hands out, the events
 * it announces, its lookup by id and its JSON form. Each test starts with two lists on one
 * dispatcher, one sorting by count and one with no default order, while a listener records what
 * both announce into a shared vector. Tests that count announcements often clear that vector after
 * their setup, so that only the step under test is counted. Malformed texts run through a
 * parameterised fixture built on the same base, and two tests drive the list with number sequences
 * from a fixed seed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "runtime/util/Log.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/model/WorryList.h"
#include "src/model/WorryStatus.h"

using namespace frettle;

namespace {

const std::string MONDAY = "Mon Sep 7 09:00:00 GMT+1000 2015";
const std::string TUESDAY = "Tue Sep 8 09:00:00 GMT+1000 2015";
const std::string WEDNESDAY = "Wed Sep 9 09:00:00 GMT+1000 2015";

// Both stamps are set even when left out, so a worry made without dates has no creation date,
// whatever create() gave it. The id comes from create(), and tests that need a known one call
// setId afterwards.
WorryPtr makeWorry(const std::string& text, int count = 0,
                   std::optional<std::string> created = std::nullopt,
                   std::optional<std::string> statusDate = std::nullopt) {
    auto w = Worry::create();
    w->setText(text);
    w->setWorryCount(count);
    w->setCreatedDateString(std::move(created));
    w->setStatusDateString(std::move(statusDate));
    return w;
}

std::vector<std::string> texts(const WorryList::Worries& worries) {
    std::vector<std::string> out;
    for (const WorryPtr& w : worries) out.push_back(w->text());
    return out;
}

// The dispatcher is declared before the lists because their initialisers use it. A test picks
// active when it needs a default order and archived when it needs plain insertion order.
struct WorryListTest : ::testing::Test {
    rt::HeadlessHost host;
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    WorryList active{dispatcher};
    WorryList archived{dispatcher};
    std::vector<AppEvent> events;

    void SetUp() override {
        // The registries are static and so outlive a test. Clearing them before registering and
        // again in TearDown keeps one test's lists from being found by the next.
        AppComponent::clearRegistries();
        // The stamps written by timeStampCreation depend on the zone; the stored form test expects
        // GMT+1000.
        host.clock().setTimeZone("Australia/Sydney");
        active.registerModel(ModelList::WORRY_LIST);
        active.setDefaultSort(WorryList::SORT_BY_WORRY_COUNT_DESCENDING);
        archived.registerModel(ModelList::ARCHIVED_WORRIES);
        // One listener hears both lists, so events keeps their announcements in the order they
        // were made. Each event is cloned because the reference is only lent to the listener for
        // the call.
        for (const auto& type : {AppEvent::WORRY_LIST_UPDATED, AppEvent::WORRY_UPDATED})
            dispatcher->addEventListener(
                type, [this](rt::Event& e) { events.push_back(e.as<AppEvent>().clone()); });
    }
    void TearDown() override {
        active.release();
        archived.release();
        AppComponent::clearRegistries();
    }

    // Reads the worries out of the i-th recorded announcement. at() throws when fewer events were
    // recorded, so a missing announcement fails the test instead of reading past the end.
    const WorryList::Worries& announcedWorries(std::size_t i = 0) {
        return events.at(i).requireData().get<WorryList::SnapshotPtr>("worries")->worries();
    }
};

// Two worries share the count 5, so their creation dates decide: Monday's comes before Tuesday's
// although it was added later. The worry with count 3 comes last in spite of its Monday date.
TEST_F(WorryListTest, DefaultOrderIsCountDescendingThenEarlierCreation) {
    active.add(makeWorry("three on Monday", 3, MONDAY));
    active.add(makeWorry("five on Tuesday", 5, TUESDAY));
    active.add(makeWorry("five on Monday", 5, MONDAY));
    EXPECT_EQ(texts(active.getWorries()),
              (std::vector<std::string>{"five on Monday", "five on Tuesday", "three on Monday"}));
    // The stored worries stay in insertion order.
    EXPECT_EQ(texts(active.worries()),
              (std::vector<std::string>{"three on Monday", "five on Tuesday", "five on Monday"}));
    // The archived list has no default order.
    for (const auto& w : active.worries()) archived.add(w->clone());
    EXPECT_EQ(texts(archived.getWorries()), texts(active.worries()));
}

// The four worries have distinct counts and distinct instants in both stamps, so each order has
// exactly one right answer.
TEST_F(WorryListTest, EachOrderSortsByItsStamp) {
    // Offsets count: 20:00 on Monday in New York is 10:00 on Tuesday in Sydney.
    const std::string mondayEveningInNewYork = "Mon Sep 7 20:00:00 GMT-0400 2015";
    // In Sydney time a, b, c and d were created on Tuesday 09:00, Monday 09:00, Tuesday 10:00 and
    // Wednesday 09:00, which gives b, a, c, d ascending. Their status stamps are Monday 09:00,
    // Wednesday 09:00, Tuesday 09:00 and Tuesday 10:00, which gives b, d, c, a descending.
    // Ignoring the offset would move c and d to Monday.
    archived.add(makeWorry("a", 1, TUESDAY, MONDAY));
    archived.add(makeWorry("b", 2, MONDAY, WEDNESDAY));
    archived.add(makeWorry("c", 3, mondayEveningInNewYork, TUESDAY));
    archived.add(makeWorry("d", 0, WEDNESDAY, mondayEveningInNewYork));
    struct Case {
        std::optional<std::string> order;
        std::vector<std::string> texts;
    };
    // No order falls back to the list's default, and archived has none at this point, so the
    // result is insertion order. An unknown name and an empty text give the same.
    const Case cases[] = {
        {WorryList::SORT_BY_WORRY_COUNT_DESCENDING, {"c", "b", "a", "d"}},
        {WorryList::SORT_BY_CREATION_DATE_ASCENDING, {"b", "a", "c", "d"}},
        {WorryList::SORT_BY_CREATION_DATE_DESCENDING, {"d", "c", "a", "b"}},
        {WorryList::SORT_BY_STATUS_DATE_DESCENDING, {"b", "d", "c", "a"}},
        {std::nullopt, {"a", "b", "c", "d"}},
        {"SORT_BY_MOOD", {"a", "b", "c", "d"}},
        {"", {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(archived.getWorries(c.order)), c.texts) << c.order.value_or("none");

    // A given order wins over the default; a text naming no order gives insertion order.
    archived.setDefaultSort(WorryList::SORT_BY_CREATION_DATE_ASCENDING);
    EXPECT_EQ(texts(archived.getWorries()), (std::vector<std::string>{"b", "a", "c", "d"}));
    EXPECT_EQ(texts(archived.getWorries(WorryList::SORT_BY_STATUS_DATE_DESCENDING)),
              (std::vector<std::string>{"b", "d", "c", "a"}));
    EXPECT_EQ(texts(archived.getWorries("nonsense")),
              (std::vector<std::string>{"a", "b", "c", "d"}));
    // A default that names no order is accepted and also falls back to insertion order.
    archived.setDefaultSort("nonsense");
    EXPECT_EQ(texts(archived.getWorries()), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(WorryListTest, UnreadableStampsNeverBreakSorting) {
    // Many unreadable stamps among readable ones: an inconsistent comparison would scramble
    // or overrun the sort.
    std::uint32_t seed = 12345;
    // The seed is fixed, so the same sequence of numbers comes out on each run. Unsigned
    // arithmetic wraps on overflow, which this generator relies on.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 300; ++i) {
        // Of the five remainders, 0 gives no stamp, 1 gives a text that is no date and the other
        // three give a readable one. Days stop at 28 so that the date exists in every month.
        auto stamp = [&]() -> std::optional<std::string> {
            std::uint32_t r = next() % 5;
            if (r == 0) return std::nullopt;
            if (r == 1) return "not a date";
            return DateUtil::formatTimeStamp({2015, 1 + int(next() % 12), 1 + int(next() % 28),
                                              int(next() % 24), 0, 0, 0, 0, 600});
        };
        archived.add(makeWorry(std::to_string(i), int(next() % 4), stamp(), stamp()));
    }
    for (const std::string& order :
         {WorryList::SORT_BY_WORRY_COUNT_DESCENDING, WorryList::SORT_BY_CREATION_DATE_ASCENDING,
          WorryList::SORT_BY_CREATION_DATE_DESCENDING, WorryList::SORT_BY_STATUS_DATE_DESCENDING}) {
        auto sorted = archived.getWorries(order);
        ASSERT_EQ(sorted.size(), 300u) << order;
        // The size alone would not notice one worry appearing twice in place of another. With 300
        // distinct ids among 300 entries, none was lost or doubled.
        std::set<std::string> ids;
        for (const auto& w : sorted) ids.insert(*w->id());
        EXPECT_EQ(ids.size(), 300u) << order;
        // Among the readable stamps (of one count, when sorting by count) the order holds.
        auto date = [&order](const Worry& w) {
            return order == WorryList::SORT_BY_STATUS_DATE_DESCENDING ? w.getStatusDate()
                                                                      : w.getCreationDate();
        };
        const bool descending = order == WorryList::SORT_BY_CREATION_DATE_DESCENDING ||
                                order == WorryList::SORT_BY_STATUS_DATE_DESCENDING;
        Date previous;  // invalid: none yet
        // Starting from the largest value lets the first worry pass the comparison whatever its
        // count.
        std::int32_t previousCount = std::numeric_limits<std::int32_t>::max();
        for (const WorryPtr& w : sorted) {
            if (order == WorryList::SORT_BY_WORRY_COUNT_DESCENDING) {
                EXPECT_LE(w->worryCount(), previousCount);
                // Dates are only ordered within one count. When the count drops, say from 3 to 2,
                // the first date of the new group may be earlier than the last one of the old
                // group, so the comparison starts afresh.
                if (w->worryCount() != previousCount) previous = Date();
                previousCount = w->worryCount();
            }
            Date d = date(*w);
            // Unreadable stamps are passed over without touching previous, so the readable ones on
            // either side of them are still compared with each other.
            if (!d.isValid()) continue;
            if (previous.isValid()) {
                // Only a step in the wrong direction fails; equal dates may follow each other in
                // either direction.
                EXPECT_FALSE(descending ? d > previous : d < previous) << order;
            }
            previous = d;
        }
    }
}

TEST_F(WorryListTest, HandsOutClonesButGetWorryGivesTheStoredObject) {
    auto stored = makeWorry("stored", 1, MONDAY);
    // An action with no text gives the copy something nested to change, so the test can tell a
    // deep clone from one that shares its actions.
    stored->addAction({});
    active.add(stored);
    events.clear();
    const std::string saved = active.toJSON();

    auto copies = active.getWorries();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0], stored);
    EXPECT_TRUE(copies[0]->equals(*stored));
    copies[0]->setText("changed");
    copies[0]->setWorryCount(99);
    // If the clone shared its actions with the stored worry, this edit would show up in the stored
    // action's text and in the list's JSON below.
    copies[0]->editActions([](auto actions) { actions[0].setText("changed"); });
    EXPECT_EQ(stored->text(), "stored");
    EXPECT_EQ(stored->worryCount(), 1);
    EXPECT_EQ(stored->actions()[0].text(), "");
    EXPECT_EQ(active.toJSON(), saved);

    WorryPtr same = active.getWorry(*stored->id());
    EXPECT_EQ(same, stored);
    // A change made directly on the stored object shows in the next clones and in toJSON without
    // telling the list. It also announces nothing, as the empty events at the end confirm;
    // updateWorry is the call that announces.
    same->setWorryCount(2);
    EXPECT_EQ(active.getWorries()[0]->worryCount(), 2);
    EXPECT_NE(active.toJSON(), saved);
    // A list without a dispatcher can still be written and read, which other tests use for scratch
    // lists.
    EXPECT_EQ(WorryList(nullptr).toJSON(), R"({"worries":[]})");
    WorryList back(nullptr);
    back.fromJSON(active.toJSON());
    EXPECT_EQ(back.worries()[0]->worryCount(), 2);
    EXPECT_TRUE(events.empty());
}

TEST_F(WorryListTest, AddAppendsTheObjectAndAnnouncesClonesInTheDefaultOrder) {
    auto low = makeWorry("low", 1, MONDAY);
    auto high = makeWorry("high", 4, TUESDAY);
    active.add(low);
    active.add(high);
    EXPECT_EQ(active.worries().back(), high);
    ASSERT_EQ(events.size(), 2u);
    const AppEvent& e = events[1];
    EXPECT_EQ(e.type(), AppEvent::WORRY_LIST_UPDATED);
    EXPECT_EQ(e.appComponent(), &active);
    EXPECT_EQ(e.appComponent()->name(), ModelList::WORRY_LIST);
    const auto& announced = announcedWorries(1);
    // The list stores low before high, but the announcement follows the default order, where the
    // count 4 comes before 1.
    EXPECT_EQ(texts(announced), (std::vector<std::string>{"high", "low"}));
    EXPECT_NE(announced[0], high);  // copies, not the stored objects
    EXPECT_TRUE(announced[0]->equals(*high));
    // The first announcement is read only now, after the second add, and still shows the list as
    // it was with one worry.
    EXPECT_EQ(texts(announcedWorries(0)), (std::vector<std::string>{"low"}));
}

// An index past the end is no error: with two worries stored, 99 places the new one where 2 does.
TEST_F(WorryListTest, InsertPlacesTheObjectAtItsIndexOrAtTheEnd) {
    struct Case {
        std::size_t index;
        std::vector<std::string> order;
    } cases[] = {{0, {"new", "a", "b"}},
                 {1, {"a", "new", "b"}},
                 {2, {"a", "b", "new"}},
                 {99, {"a", "b", "new"}}};
    for (const auto& c : cases) {
        WorryList list(dispatcher);
        list.add(makeWorry("a"));
        list.add(makeWorry("b"));
        // The two adds above have announced themselves through the shared dispatcher; dropping
        // them leaves just the insert to count.
        events.clear();
        auto added = makeWorry("new");
        list.insert(added, c.index);
        EXPECT_EQ(texts(list.worries()), c.order) << "at " << c.index;
        // Inserting in front shifts the later worries, and lookup by id must still find the right
        // object.
        EXPECT_EQ(list.getWorry(*added->id()), added);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type(), AppEvent::WORRY_LIST_UPDATED);
    }
}

TEST_F(WorryListTest, MisuseRaisesTheListsErrors) {
    auto w = makeWorry("w");
    active.add(w);
    events.clear();
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // A duplicate is judged by id and not by object, so a clone is refused just like the stored
    // worry itself. The null and duplicate checks apply to add and insert alike.
    const Case cases[] = {
        {[&] { active.add(nullptr); }, "Can't add null worry"},
        {[&] { active.add(w); }, "Worry has already been added"},
        {[&] { active.add(w->clone()); }, "Worry has already been added"},
        {[&] { active.insert(nullptr, 0); }, "Can't add null worry"},
        {[&] { active.insert(w->clone(), 0); }, "Worry has already been added"},
        {[&] { active.getWorry("nope"); }, "Error: getWorry() could not find worry with id nope"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const WorryListError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // A refused call leaves the list as it was and announces nothing.
    EXPECT_EQ(active.size(), 1u);
    EXPECT_TRUE(events.empty());
}

TEST_F(WorryListTest, HasAndRemoveGoById) {
    auto w = makeWorry("w");
    active.add(w);
    active.add(makeWorry("other"));
    events.clear();
    // A clone carries the same id, which is enough to be found. A freshly constructed Worry
    // matches nothing, and removing it returns false without an announcement.
    EXPECT_TRUE(active.has(*w->clone()));
    EXPECT_FALSE(active.has(Worry()));

    EXPECT_FALSE(active.remove(Worry()));
    EXPECT_TRUE(events.empty());

    EXPECT_TRUE(active.remove(*w->clone()));
    EXPECT_FALSE(active.has(*w));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type(), AppEvent::WORRY_LIST_UPDATED);
    EXPECT_EQ(texts(announcedWorries()), (std::vector<std::string>{"other"}));

    // Removing by the stored object itself: the list must not free it under the caller.
    auto other = active.getWorry(*active.worries()[0]->id());
    const Worry& ref = *other;
    // The list is now the last owner of this worry. If remove dropped it before it had finished
    // with its argument, ref would dangle in the middle of the call.
    other.reset();
    EXPECT_TRUE(active.remove(ref));
    EXPECT_EQ(active.size(), 0u);
}

TEST_F(WorryListTest, UpdateCopiesIntoTheStoredWorryAndAnnouncesIt) {
    auto first = makeWorry("first", 1, MONDAY);
    auto second = makeWorry("second", 2, MONDAY);
    active.add(first);
    active.add(second);
    events.clear();

    auto edited = first->clone();
    edited->setWorryCount(7);
    WorryAction a;
    a.setText("plan");
    edited->addAction(a);
    active.updateWorry(*edited);

    // The update finds the worry by id and copies the new values into the object already stored,
    // so pointers handed out by getWorry stay valid and the worry keeps its place.
    EXPECT_EQ(active.getWorry(*first->id()), first);
    EXPECT_EQ(first->worryCount(), 7);
    ASSERT_EQ(first->actions().size(), 1u);
    // The actions were copied too, so a later edit of the source does not reach the stored worry.
    edited->editActions([](auto actions) { actions[0].setText("edited later"); });
    EXPECT_EQ(first->actions()[0].text(), "plan");
    EXPECT_EQ(texts(active.worries()), (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type(), AppEvent::WORRY_UPDATED);
    EXPECT_EQ(events[0].appComponent(), &active);
    // Unlike a list announcement, which carries clones, this event carries the stored object
    // itself.
    EXPECT_EQ(events[0].requireData().get<WorryPtr>("worry"), first);

    // The count bump path: the stored worry itself is passed back.
    first->setWorryCount(8);
    // Source and target are the same object here. The copy must not lose or double the actions, so
    // there is still one afterwards.
    active.updateWorry(*first);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(first->actions().size(), 1u);

    events.clear();
    // A worry whose id is not in the list is ignored: it is neither added nor announced.
    active.updateWorry(*makeWorry("stranger"));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(active.size(), 2u);
}

TEST_F(WorryListTest, ArchivingAnnouncesOnBothListsWithTheirOwnSender) {
    auto w = makeWorry("to archive", 0, MONDAY);
    active.add(w);
    events.clear();
    ASSERT_TRUE(active.has(*w));
    // The local pointer keeps the worry alive between the two lists. Its status is changed before
    // the second add, so that the archive's announcement already carries it.
    active.remove(*w);
    w->setStatus(WorryStatus::SCRUNCHED);
    w->timeStampStatusChange();
    archived.add(w);
    // Exactly two events: changing the status and its stamp on the worry itself announces nothing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].appComponent()->name(), ModelList::WORRY_LIST);
    EXPECT_TRUE(announcedWorries(0).empty());
    EXPECT_EQ(events[1].appComponent()->name(), ModelList::ARCHIVED_WORRIES);
    EXPECT_EQ(announcedWorries(1)[0]->status(), "Scrunched");
}

TEST_F(WorryListTest, AListenerMayReleaseTheListDuringItsAnnouncement) {
    auto list = std::make_unique<WorryList>(dispatcher);
    int heard = 0;
    auto connection = dispatcher->connect(AppEvent::WORRY_LIST_UPDATED, [&](rt::Event& e) {
        // Other lists announce on the same dispatcher, so the sender is compared first. Once the
        // list is reset, list.get() is null and no later sender can match.
        if (e.as<AppEvent>().appComponent() != list.get()) return;
        ++heard;
        list->release();
        // This destroys the list while its own add is still running. After announcing, add must
        // therefore not touch the list's members again.
        list.reset();
    });
    list->add(makeWorry("last"));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(list, nullptr);
}

// The announced worries are made when first read: a listener that changes, releases or destroys
// the list before a later listener reads them must not change what that listener sees.
TEST_F(WorryListTest, AnnouncedWorriesAreTheListAsAnnouncedWhateverAnEarlierListenerDid) {
    enum class Act { Removes, Releases, Destroys, ChangesTheOrder };
    for (Act act : {Act::Removes, Act::Releases, Act::Destroys, Act::ChangesTheOrder}) {
        auto list = std::make_unique<WorryList>(dispatcher);
        list->setDefaultSort(WorryList::SORT_BY_WORRY_COUNT_DESCENDING);
        auto low = makeWorry("low", 1);
        // Added before the listeners below are connected, so reads holds only what comes from
        // adding the second worry.
        list->add(low);
        // Outermost announcement last: a removal announces itself inside the add's announcement.
        std::vector<std::vector<std::string>> reads;
        // Removing a worry announces again from inside the first listener. The flag makes that
        // listener act once and keeps it from calling itself without end.
        bool acted = false;
        // A plain pointer kept only for comparison; it is not dereferenced, because the list may
        // already be gone.
        WorryList* sender = list.get();
        auto first = dispatcher->connect(AppEvent::WORRY_LIST_UPDATED, [&](rt::Event& e) {
            if (acted || e.as<AppEvent>().appComponent() != sender) return;
            acted = true;
            switch (act) {
                case Act::Removes:
                    list->remove(*low);
                    break;
                case Act::Releases:
                    list->release();
                    break;
                case Act::Destroys:
                    list.reset();
                    break;
                case Act::ChangesTheOrder:
                    list->setDefaultSort(std::nullopt);
                    break;
            }
        });
        // Only this list announces here, and its sender may be gone.
        auto second = dispatcher->connect(AppEvent::WORRY_LIST_UPDATED, [&](rt::Event& e) {
            reads.push_back(texts(
                e.as<AppEvent>().requireData().get<WorryList::SnapshotPtr>("worries")->worries()));
        });
        list->add(makeWorry("high", 4));
        ASSERT_FALSE(reads.empty());
        // When low is removed, the inner announcement is read first as high alone, then the outer
        // one as high and low, so the last read is the one to check. When the order is changed,
        // reading the live list would give low before high.
        EXPECT_EQ(reads.back(), (std::vector<std::string>{"high", "low"})) << int(act);
        // The list is null after the case that destroys it.
        if (list) list->release();
    }
}

TEST_F(WorryListTest, StoredFormIsTheEnvelopeInInsertionOrder) {
    // This instant is 11:05:09 UTC on 8 September 2015, which is 21:05:09 in Sydney and gives the
    // creation stamp expected below.
    host.clock().setEpochMs(1441710309000);
    auto w = makeWorry("Tom \"&\" Jerry", 2);
    // Ids are fixed by hand so that the whole text can be compared literally.
    w->setId("id-1");
    w->timeStampCreation();
    WorryAction a;
    a.setText("talk");
    a.setDateString("Wed Sep 9 09:00:00 GMT+1000 2015");
    w->addAction(a);
    archived.add(w);
    auto bare = makeWorry("second");
    bare->setId("id-2");
    archived.add(bare);
    // Absent dates are written as null and an absence of actions as an empty array, so no member
    // is left out. The quotes in the text are escaped.
    EXPECT_EQ(archived.toJSON(),
              R"({"worries":[{"id":"id-1","text":"Tom \"&\" Jerry","saved":false,)"
              R"("status":"UNRESOLVED","createdDateString":"Tue Sep 8 21:05:09 GMT+1000 2015",)"
              R"("statusDateString":null,"worryCount":2,"actions":[{"text":"talk",)"
              R"("dateString":"Wed Sep 9 09:00:00 GMT+1000 2015"}]},{"id":"id-2","text":"second",)"
              R"("saved":false,"status":"UNRESOLVED","createdDateString":null,)"
              R"("statusDateString":null,"worryCount":0,"actions":[]}]})");
    WorryList empty(dispatcher);
    EXPECT_EQ(empty.toJSON(), R"({"worries":[]})");
}

TEST_F(WorryListTest, ReadingReplacesTheContentsSilently) {
    active.add(makeWorry("old"));
    archived.add(makeWorry("b", 1, TUESDAY));
    archived.add(makeWorry("a", 3, MONDAY, TUESDAY));
    const std::string stored = archived.toJSON();
    events.clear();

    active.fromJSON(stored);
    EXPECT_EQ(active.toJSON(), stored);
    // The stored text keeps insertion order and carries no sorting. The reading list applies its
    // own default, so getWorries puts a with count 3 before b with count 1.
    EXPECT_EQ(texts(active.worries()), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(texts(active.getWorries()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(WorryList::worryListsEqual(active.worries(), archived.worries()));
    EXPECT_NE(active.worries()[0], archived.worries()[0]);

    // A text without the worries member leaves the contents alone, whereas an empty array, tried
    // further down, clears them.
    active.fromJSON("{}");
    EXPECT_EQ(active.size(), 2u);
    active.fromJSON(R"({"other":1})");
    EXPECT_EQ(active.size(), 2u);
    // Members it does not know are ignored.
    active.fromJSON(R"({"worries":[{"id":"x","text":"t","mood":"calm"}],"version":2})");
    EXPECT_EQ(texts(active.worries()), (std::vector<std::string>{"t"}));
    active.fromJSON(R"({"worries":[]})");
    EXPECT_EQ(active.size(), 0u);
    EXPECT_TRUE(events.empty());
}

TEST_F(WorryListTest, UnicodeAndControlCharactersSurviveTheStoredForm) {
    const char raw[] = "tab\tquote\"slash\\ nul\0 end ✓ 😟";
    // The length is passed explicitly because the text holds a NUL, where a plain C string would
    // end. One is subtracted for the terminator that sizeof counts.
    auto w = makeWorry(std::string(raw, sizeof raw - 1));
    archived.add(w);
    WorryList back(dispatcher);
    back.fromJSON(archived.toJSON());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.worries()[0]->text(), w->text());
    back.release();
}

// The ids are looked up in an index: through every kind of change it must answer as a plain scan
// of the stored worries does.
TEST_F(WorryListTest, TheIdIndexAgreesWithAPlainScanThroughEveryChange) {
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat in very short cycles, so they are shifted out
        // before the remainder is taken.
        return (seed >> 8) % n;
    };
    std::vector<std::string> ids;  // every id the list has seen, and some it never will
    for (int i = 0; i < 40; ++i) ids.push_back("id-" + std::to_string(i));
    auto withId = [](const std::string& id) {
        auto w = makeWorry("text of " + id, 1);
        w->setId(id);
        return w;
    };
    // The reference answer: a linear search through the stored worries that does not use the
    // index.
    auto scanFinds = [&](const std::string& id) -> WorryPtr {
        for (const WorryPtr& w : active.worries())
            if (w->id() == id) return w;
        return nullptr;
    };
    // Compares has and getWorry with the scan for all forty ids, including those never added. A
    // worry without an id must not be found even while such worries are in the list.
    auto agrees = [&](const std::string& step) {
        for (const std::string& id : ids) {
            WorryPtr scanned = scanFinds(id);
            ASSERT_EQ(active.has(*withId(id)), scanned != nullptr) << step << ": " << id;
            if (scanned)
                ASSERT_EQ(active.getWorry(id), scanned) << step << ": " << id;
            else
                ASSERT_THROW(active.getWorry(id), WorryListError) << step << ": " << id;
        }
        Worry idless{StoredObject()};
        ASSERT_FALSE(active.has(idless)) << step;
    };
    for (int step = 0; step < 400; ++step) {
        const std::string& id = ids[next(30)];  // ids 30-39 are never added
        // Kinds 0 and 1 both add, which helps the list to fill. Kind 7 splits again: one time in
        // four it clears the list, otherwise it adopts a freshly read one.
        const std::uint32_t kind = next(8);
        std::string what;
        if (kind <= 1) {
            what = "add " + id;
            if (scanFinds(id))
                EXPECT_THROW(active.add(withId(id)), WorryListError);
            else
                active.add(withId(id));
        } else if (kind == 2) {
            what = "insert " + id;
            // The index goes up to 4, so inserts fall at the front, in the middle or past the end,
            // depending on how long the list is.
            if (!scanFinds(id)) active.insert(withId(id), next(5));
        } else if (kind == 3) {
            what = "remove " + id;
            EXPECT_EQ(active.remove(*withId(id)), scanFinds(id) != nullptr);
        } else if (kind == 4) {
            what = "update " + id;
            auto changed = withId(id);
            changed->setText("changed " + std::to_string(step));
            active.updateWorry(*changed);
        } else if (kind == 5) {
            what = "add one without an id";
            // Several worries without an id may be stored side by side; they do not count as
            // duplicates of each other.
            active.add(std::make_shared<Worry>(StoredObject()));
        } else if (kind == 6) {
            what = "read a stored list";
            WorryList other(nullptr);
            for (int i = 0, n = int(next(6)); i < n; ++i)
                if (auto w = withId(ids[next(30)]); !other.has(*w)) other.add(w);
            active.fromJSON(other.toJSON());
        } else if (next(4) == 0) {
            what = "clear, as a reset does";
            // The loop runs over the returned clones, so removing from the list does not disturb
            // it.
            for (const WorryPtr& w : active.getWorries()) active.remove(*w);
        } else {
            what = "adopt a read list";
            auto read = WorryList::read(R"({"worries":[{"id":")" + id + R"("},{"id":null}]})");
            ASSERT_TRUE(read.has_value());
            active.adopt(std::move(*read));
        }
        agrees(std::to_string(step) + " " + what);
        // A failed ASSERT inside the lambda only returns from the lambda, so the test has to stop
        // itself here.
        if (HasFatalFailure()) return;
    }
    active.release();
    agrees("released");
}

// The list's stored text is handed to the store as shared pieces: joined, it is byte for byte
// what the worries' stored forms joined into the envelope are, whatever the texts hold, and it
// reads back to the same worries. A text handed over earlier stays as it was while the worries
// change.
TEST_F(WorryListTest, StoredTextJoinsToTheStoredFormsAndStaysAsHandedOver) {
    std::vector<std::string> awkward;
    // Covers each control character from 0 to 0x1F, the NUL included: it is appended as a single
    // char, so it does not cut the string short.
    for (int c = 0; c < 0x20; ++c) awkward.push_back(std::string("c") + char(c) + "c");
    for (const char* t : {"\x7F", "\xE2\x80\xA8 line separator", "\xF0\x9F\x98\x9F emoji",
                          "quote \" back \\ slash /", "", "ütf ✓ 試験"})
        awkward.push_back(t);
    for (const std::string& t : awkward) {
        auto w = makeWorry(t, 2, MONDAY, TUESDAY);
        WorryAction a;
        a.setText("act " + t);
        a.setDateString(WEDNESDAY);
        w->addAction(a);
        archived.add(w);
    }
    // Lone surrogates in escapes, as another program may store them.
    WorryList read(nullptr);
    read.fromJSON(R"({"worries":[{"id":"s1","text":"lone \ud800 high"},)"
                  R"({"id":"s2","text":"lone \udfff low \ud83d\ude1f pair"}]})");
    for (const WorryPtr& w : read.worries()) archived.add(w->clone());

    // Builds the expected text independently, from each worry's own stored form, to compare with
    // what the list puts together.
    auto envelope = [](const WorryList& list) {
        std::string out = R"({"worries":[)";
        for (std::size_t i = 0; i < list.worries().size(); ++i) {
            if (i > 0) out += ',';
            out += list.worries()[i]->toObject().json();
        }
        return out + "]}";
    };
    rt::JoinedTextPtr handed = archived.storedText();
    const std::string joined = handed->join();
    EXPECT_EQ(joined, envelope(archived));
    EXPECT_EQ(archived.toJSON(), joined);
    // JSON allows no raw control characters inside strings, and the envelope has no line breaks of
    // its own, so no byte below 0x20 may appear.
    for (char b : joined) ASSERT_GE(static_cast<unsigned char>(b), 0x20u) << "unescaped";

    WorryList back(nullptr);
    back.fromJSON(joined);
    ASSERT_EQ(back.size(), archived.size());
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back.worries()[i]->storedJson(), archived.worries()[i]->storedJson()) << i;

    // Three kinds of change: a text, a nested action and the removal of a worry. The text handed
    // over earlier must show none of them, while newly requested text must show them all.
    archived.worries()[3]->setText("changed after it was handed over");
    archived.worries()[5]->editActions([](std::span<WorryAction> as) { as[0].setText("new"); });
    archived.remove(*archived.worries()[0]);
    EXPECT_EQ(handed->join(), joined);
    EXPECT_EQ(archived.storedText()->join(), envelope(archived));
    EXPECT_NE(archived.storedText()->join(), joined);
    back.release();
    read.release();
}

class MalformedList : public WorryListTest, public ::testing::WithParamInterface<std::string> {};

// Reading is all or nothing: after a rejected text the list's JSON is the same as before, nothing
// is announced, and the failure is logged as well as thrown.
TEST_P(MalformedList, IsRejectedWithoutChangingTheList) {
    active.add(makeWorry("keep me", 1, MONDAY));
    const std::string before = active.toJSON();
    events.clear();
    rt::log::Capture log;
    EXPECT_THROW(active.fromJSON(GetParam()), WorryFormatError);
    EXPECT_EQ(active.toJSON(), before);
    EXPECT_TRUE(events.empty());
    // Some of these texts are over 100,000 characters long, so a failure message shows only the
    // first 80.
    EXPECT_TRUE(log.contains("WorryList.fromJSON")) << GetParam().substr(0, 80);
}

// Some texts are not JSON at all; others parse but have the wrong shape, down to a single bad
// member in one worry. A worries member that is null is rejected, although a missing one is
// accepted. The length 19 covers the 14 characters of the envelope, the NUL and the four after it.
// The last two nest tens of thousands of levels deep and must end in an error, not exhaust the
// stack.
INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedList,
    ::testing::Values("", "not json", "{", R"({"worries":[)", R"({"worries":[]} trailing)",
                      R"({'worries':[]})", R"({"worries":[],})", "\xff\xfe{}", "[]", "null", "3",
                      R"("worries")", R"({"worries":{}})", R"({"worries":"none"})",
                      R"({"worries":null})", R"({"worries":[1]})", R"({"worries":[{"id":"a"},[]]})",
                      R"({"worries":[{"id":"a","worryCount":"3"}]})",
                      R"({"worries":[{"id":"a","text":5}]})",
                      R"({"worries":[{"id":"a","actions":[{"text":"x","dateString":"y"},7]}]})",
                      R"({"worries":[{"id":"a","actions":{"text":"x"}}]})",
                      R"({"worries":[{"id":"a"},{"id":"b"},{"id":"a"}]})",  // a repeated id
                      std::string("{\"worries\":[]}\0junk",
                                  19),  // a NUL would end an in-place parse
                      std::string(100000, '[') + std::string(100000, ']'),
                      R"({"worries":[)" + std::string(50000, '{') + "]}"));

TEST_F(WorryListTest, RejectionNamesTheOffendingWorry) {
    try {
        active.fromJSON(R"({"worries":[{"id":"a"},{"id":"b","worryCount":"many"}]})");
        FAIL() << "no error";
    } catch (const WorryFormatError& e) {
        // Positions count from zero, so the second worry is worries[1]. The message also names the
        // member, the type expected and the type found.
        EXPECT_STREQ(e.what(),
                     "worries[1]: member \"worryCount\" must be a 32-bit integer, not a string");
    }
    try {
        active.fromJSON(R"({"worries":[)");
        FAIL() << "no error";
    } catch (const WorryFormatError& e) {
        // Only the start of the explanation is fixed here; the rest of the message for a syntax
        // error is left open.
        EXPECT_NE(std::string(e.what()).find("not JSON"), std::string::npos) << e.what();
    }
}

// Only ids and their positions matter, so clones compare equal to their originals. A worry without
// an id equals nothing, not even itself.
TEST_F(WorryListTest, ListsAreEqualWhenTheirIdsMatchPositionByPosition) {
    auto a = makeWorry("a");
    auto b = makeWorry("b");
    auto idless = std::make_shared<Worry>(StoredObject());
    using W = WorryList::Worries;
    EXPECT_TRUE(WorryList::worryListsEqual(W{}, W{}));
    EXPECT_TRUE(WorryList::worryListsEqual(W{a, b}, W{a->clone(), b->clone()}));
    EXPECT_FALSE(WorryList::worryListsEqual(W{a, b}, W{b, a}));
    EXPECT_FALSE(WorryList::worryListsEqual(W{a, b}, W{a}));
    EXPECT_FALSE(WorryList::worryListsEqual(W{idless}, W{idless}));
}

TEST_F(WorryListTest, ReleaseUnregistersAndLetsGoOfTheWorries) {
    auto w = makeWorry("w");
    std::weak_ptr<Worry> watch = w;
    // Moving the pointer in leaves the test with only the weak one, so the worry's lifetime shows
    // whether release really let go of it.
    active.add(std::move(w));
    active.release();
    EXPECT_EQ(AppComponent::getModel(ModelList::WORRY_LIST), nullptr);
    EXPECT_EQ(active.size(), 0u);
    EXPECT_TRUE(watch.expired());  // the announcements carried clones only
}

}  // namespace
