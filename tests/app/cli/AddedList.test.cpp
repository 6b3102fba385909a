// The active list an add stores: the stored text kept byte for byte where it is the lists' own
// form, written anew where it is not, and refused where the app's reader would refuse it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/cli/Add.h"
#include "src/cli/HandOver.h"
#include "src/model/WorryList.h"

namespace {

using frettle::Worry;
using frettle::WorryList;
using frettle::WorryPtr;
using frettle::cli::activeListWith;
using frettle::cli::CliError;
using rt::StoreValue;

// Checks the text that activeListWith builds from the stored active list, the stored history and
// one new worry. addedWorry makes that worry with a chosen id, and the tests call activeListWith
// directly, without an app or a data folder. Where the stored text is kept, the whole result is
// compared; where it is written anew, addedIds reads the result back with WorryList::read and the
// ids are compared. Refusals must come as a CliError with the right opening words.
WorryPtr addedWorry(const std::string& id) {
    auto w = Worry::create();
    w->setId(id);
    w->setText("Added");
    return w;
}

// A worry without an id shows as a dash and an unreadable list as a single marker entry, so either
// one makes the comparison fail visibly.
std::vector<std::string> addedIds(const std::string& list) {
    std::vector<std::string> ids;
    std::optional<WorryList::Read> read = WorryList::read(list);
    if (!read) return {"<no list>"};
    for (const WorryPtr& w : read->worries) ids.push_back(w->id().value_or("-"));
    return ids;
}

TEST(AddedList, KeepsTheStoredTextWhereItIsTheListsOwnForm) {
    const std::string canonical =
        R"({"worries":[{"id":"a","text":"A","saved":false,"status":"UNRESOLVED",)"
        R"("createdDateString":null,"statusDateString":null,"worryCount":0,"actions":[]}]})";
    struct Case {
        std::string name;
        std::optional<StoreValue> stored;
        std::string kept;  // what comes before the new worry
    };
    // Cutting two characters drops the closing bracket and brace, and the comma makes room for the
    // new worry; with no worry stored there is no comma. The second case puts the closing pair,
    // escaped quotes and a final backslash inside a text, where they must not pass for the end of
    // the list.
    const std::vector<Case> cases = {
        {"the app's form", canonical, canonical.substr(0, canonical.size() - 2) + ","},
        {"closing brackets in a text",
         std::string(R"({"worries":[{"id":"a","text":"x]} \"q\" \\"}]})"),
         R"({"worries":[{"id":"a","text":"x]} \"q\" \\"},)"},
        {"an empty list", std::string(R"({"worries":[]})"), R"({"worries":[)"},
        {"nothing stored", std::nullopt, R"({"worries":[)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorryPtr worry = addedWorry("new");
        EXPECT_EQ(activeListWith(c.stored, std::nullopt, worry),
                  c.kept + worry->storedJson() + "]}");
    }
}

TEST(AddedList, WritesOtherFormsAnewAsTheAppWouldStoreWhatItReads) {
    struct Case {
        std::string name;
        std::string stored;
        std::vector<std::string> ids;
    };
    // In the first case worry b sits in another member and is dropped with it, not joined to the
    // list. An object without a list reads as an empty one.
    const std::vector<Case> cases = {
        {"a member after the list",
         R"({"worries":[{"id":"a"}],"more":[{"id":"b"}]})",
         {"a", "new"}},
        {"white space", R"({ "worries" : [ {"id":"a"} ] })", {"a", "new"}},
        {"a lone surrogate the reader repairs",
         R"({"worries":[{"id":"a","text":"\ud800"}]})",
         {"a", "new"}},
        {"no list", R"({})", {"new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorryPtr worry = addedWorry("new");
        const std::string list = activeListWith(StoreValue(c.stored), std::nullopt, worry);
        EXPECT_EQ(addedIds(list), c.ids);
        EXPECT_EQ(list.find("more"), std::string::npos) << list;
        EXPECT_EQ(list.find("\\ud800"), std::string::npos) << list;
        EXPECT_TRUE(list.ends_with(worry->storedJson() + "]}")) << list;
    }
}

TEST(AddedList, RefusesWhatTheAppsReaderRefuses) {
    struct Case {
        std::string name;
        StoreValue stored;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"not text", std::int64_t{5}, "the stored active worries are damaged: not text"},
        {"not JSON", std::string(R"({"worries":[)"), "the stored active worries are damaged: "},
        {"a damaged record", std::string(R"({"worries":[{"id":"a","worryCount":"many"}]})"),
         "the stored active worries are damaged: worries[0]: member \"worryCount\""},
        {"a repeated id", std::string(R"({"worries":[{"id":"a"},{"id":"a"}]})"),
         "the stored active worries are damaged: worries[1]: repeats the id a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            activeListWith(c.stored, std::nullopt, addedWorry("new"));
            ADD_FAILURE() << "accepted";
        } catch (const CliError& e) {
            // rfind held to position 0 tests for a prefix, so the wording after it may vary.
            EXPECT_EQ(std::string(e.what()).rfind(c.says, 0), 0u) << e.what();
        }
    }
}

// The id a is taken in the active list and h in the history. The history matters for the choice of
// id, but its worry must not enter the result.
TEST(AddedList, DrawsANewIdWhileAStoredWorryHasIt) {
    const StoreValue active = std::string(R"({"worries":[{"id":"a"}]})");
    const StoreValue history = std::string(R"({"worries":[{"id":"h","text":"x"}]})");
    for (const std::string id : {"a", "h"}) {
        SCOPED_TRACE(id);
        WorryPtr worry = addedWorry(id);
        const std::string list = activeListWith(active, history, worry);
        // The new id is set on the worry passed in, so it is read from there after the call.
        ASSERT_TRUE(worry->id());
        EXPECT_NE(*worry->id(), "a");
        EXPECT_NE(*worry->id(), "h");
        EXPECT_EQ(addedIds(list), (std::vector<std::string>{"a", *worry->id()}));
    }
}

}  // namespace
