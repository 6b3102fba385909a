#include "src/cli/Add.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "runtime/analytics/AnalyticsJournal.h"
#include "runtime/analytics/FlurryJournalClient.h"
#include "runtime/time/Clock.h"
#include "src/cli/Export.h"
#include "src/cli/HandOver.h"
#include "src/model/Settings.h"
#include "src/model/StoredText.h"
#include "src/model/WorryCodec.h"
#include "src/model/WorryFormatError.h"
#include "src/toolkit/util/DateUtil.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/view/addworry/AddWorryView.h"
#include "src/view/addworry/WorryTextRules.h"

namespace frettle::cli {

namespace {

// One worry, however it is typed; more than this is not a worry written down in a hurry.
constexpr std::size_t MAX_STDIN_BYTES = 1024 * 1024;

bool addIsUtf8(std::string_view text) {
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

Time addPeriodStart(const std::optional<rt::StoreValue>& value) {
    const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    if (!text) return {};
    return Settings::parseFrettle(*text).value_or(Time{});
}

// The stored active list, checked as the app's reader checks it when it starts, without
// making the list itself: the worries' records and that no two share an id.
struct AddStoredList {
    std::optional<std::string_view> text;  // none when nothing is stored
    bool repaired = false;                 // the reader reads it only after a repair
    std::vector<WorryPtr> worries;
    std::unordered_set<std::string_view> ids;
};

AddStoredList addReadActive(const std::optional<rt::StoreValue>& value) {
    AddStoredList list;
    if (!value) return list;
    const auto* text = std::get_if<std::string>(&*value);
    if (!text) throw CliError("the stored active worries are damaged: not text");
    list.text = *text;
    try {
        auto repaired = storedtext::withLoneSurrogatesReplaced(*text);
        list.repaired = repaired.has_value();
        if (auto worries = readStoredWorries(repaired ? *repaired : *text))
            list.worries = std::move(*worries);
        for (std::size_t i = 0; i < list.worries.size(); ++i) {
            const auto& id = list.worries[i]->id();
            if (id && !list.ids.insert(*id).second)
                throw WorryFormatError("worries[" + std::to_string(i) + "]: repeats the id " + *id);
        }
    } catch (const WorryFormatError& e) {
        throw CliError(std::string("the stored active worries are damaged: ") + e.what());
    }
    return list;
}

// Where the JSON array or object opening at `open` closes, in text known to be JSON.
std::size_t addClosing(std::string_view json, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < json.size(); ++i) {
        switch (json[i]) {
            case '"':
                for (++i; i < json.size() && json[i] != '"'; ++i)
                    if (json[i] == '\\') ++i;
                break;
            case '[':
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                if (--depth == 0) return i;
                break;
            default:
                break;
        }
    }
    return std::string_view::npos;
}

// The active list with `worry` at its end. The stored text is kept byte for byte when it is
// the lists' own form, {"worries":[…]} and nothing more; anything else is written anew as the
// app would write what it read.
std::string addAppended(const AddStoredList& list, const WorryPtr& worry) {
    constexpr std::string_view HEAD = R"({"worries":[)";
    if (list.text && !list.repaired && list.text->starts_with(HEAD) &&
        addClosing(*list.text, HEAD.size() - 1) == list.text->size() - 2 &&
        list.text->ends_with("]}")) {
        std::string out(list.text->substr(0, list.text->size() - 2));
        if (!list.worries.empty()) out.push_back(',');
        return out.append(worry->storedJson()).append("]}");
    }
    std::vector<WorryPtr> all = list.worries;
    all.push_back(worry);
    return listJson(all);
}

}  // namespace

std::string savedMessage(const Time& periodStart) {
    if (!periodStart.isSet()) return "Saved. It can wait until your Frettle time.";
    return "Saved. It can wait until " + periodStart.formatString() + ".";
}

WorryPtr newWorry(std::string_view text, std::string createdStamp) {
    if (!addIsUtf8(text)) throw CliError("the text is not valid UTF-8");
    if (!WorryTextRules::isValid(text, AddWorryView::PROMPT))
        throw CliError("nothing to save: the worry is empty");
    auto worry = Worry::create();
    worry->setText(WorryTextRules::trimmed(text));
    worry->setCreatedDateString(std::move(createdStamp));
    return worry;
}

std::string addRequest(std::string_view text) {
    return nlohmann::json{{"verb", "add"}, {"text", std::string(text)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string activeListWith(const std::optional<rt::StoreValue>& active,
                           const std::optional<rt::StoreValue>& history, const WorryPtr& worry) {
    AddStoredList list = addReadActive(active);
    // The history is not read: only its ids matter here, and an id in it is quoted.
    const auto* historyText = history ? std::get_if<std::string>(&*history) : nullptr;
    auto taken = [&](const std::string& id) {
        return list.ids.count(id) ||
               (historyText && historyText->find('"' + id + '"') != std::string::npos);
    };
    while (!worry->id() || taken(*worry->id())) worry->setId(Worry().id());
    return addAppended(list, worry);
}

std::string addLocally(const std::string& dataDirectory, std::string_view text) {
    rt::SystemClock clock;
    WorryPtr worry = newWorry(text, DateUtil::formatTimeStamp(clock.localNow()));
    // One snapshot of what the add reads; a damaged active list is refused before anything
    // is written.
    std::map<std::string, std::optional<rt::StoreValue>> values;
    try {
        values = readStoredValues(dataDirectory,
                                  {Settings::WORRIES, Settings::HISTORY, Settings::FRETTLE});
    } catch (const ExportError& e) {
        throw CliError(e.what());
    }
    std::string active =
        activeListWith(values[Settings::WORRIES], values[Settings::HISTORY], worry);
    storeTogether(dataDirectory, {{Settings::WORRIES, std::move(active)}});
    // The record the add-worry screen leaves; it never holds the text.
    rt::FlurryJournalClient(std::make_shared<rt::AnalyticsJournal>(dataDirectory))
        .logEvent(FlurryTrackingId::ADD_WORRY_COMPLETE_SCREEN);
    return savedMessage(addPeriodStart(values[Settings::FRETTLE]));
}

int runAdd(const std::string& dataDirectory, const std::vector<std::string>& words) {
    std::string text;
    if (words.size() == 1 && words.front() == "-") {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
            text.append(buf, n);
            if (text.size() > MAX_STDIN_BYTES) {
                std::fprintf(stderr, "frettle add: the text on standard input is too long\n");
                return 1;
            }
        }
        if (std::ferror(stdin)) {
            std::fprintf(stderr, "frettle add: cannot read standard input\n");
            return 1;
        }
    } else {
        for (const std::string& w : words) {
            if (!text.empty()) text.push_back(' ');
            text.append(w);
        }
    }
    // Refused before the folder is touched.
    try {
        (void)newWorry(text, {});
    } catch (const CliError& e) {
        std::fprintf(stderr, "frettle add: %s\n", e.what());
        return 1;
    }
    return runThroughAppOrLocally("add", dataDirectory, addRequest(text),
                                  [&] { return addLocally(dataDirectory, text); });
}

}  // namespace frettle::cli
