#include "src/cli/Add.h"

#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/analytics/AnalyticsJournal.h"
#include "runtime/analytics/FlurryJournalClient.h"
#include "runtime/time/Clock.h"
#include "src/cli/Export.h"
#include "src/cli/HandOver.h"
#include "src/model/Settings.h"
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

// The history is not read for an add: only its ids matter, and an id in it is quoted.
bool addIdTaken(const std::vector<WorryPtr>& active, const std::optional<rt::StoreValue>& history,
                const Worry& worry) {
    for (const WorryPtr& w : active)
        if (w->equals(worry)) return true;
    const auto* text = history ? std::get_if<std::string>(&*history) : nullptr;
    return text && worry.id() && text->find('"' + *worry.id() + '"') != std::string::npos;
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

std::string addLocally(const std::string& dataDirectory, std::string_view text) {
    rt::SystemClock clock;
    WorryPtr worry = newWorry(text, DateUtil::formatTimeStamp(clock.localNow()));
    // One snapshot. The active list is read as the app reads it, so that a damaged one is
    // refused before anything is written; the history, which the add leaves as it is, is not.
    std::map<std::string, std::optional<rt::StoreValue>> values;
    std::vector<WorryPtr> active;
    try {
        values = readStoredValues(dataDirectory,
                                  {Settings::WORRIES, Settings::HISTORY, Settings::FRETTLE});
        active = storedWorries(values[Settings::WORRIES], "active worries");
    } catch (const ExportError& e) {
        throw CliError(e.what());
    }
    while (addIdTaken(active, values[Settings::HISTORY], *worry)) worry->setId(Worry().id());
    active.push_back(worry);
    storeTogether(dataDirectory, {{Settings::WORRIES, listJson(active)}});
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
