/*
 * Brings the worries of a JSON export into a data folder's two lists. runImport reads and checks
 * the whole file first, then hands runThroughAppOrLocally both a request holding the export, for a
 * running app, and a callback to importLocally, for a free folder. importLocally reads the stored
 * lists, lets mergeImported decide worry by worry by id and date, and saves just the lists that
 * changed. Nothing is written before the merge is complete.
 */
#include "src/cli/Import.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "runtime/event/EventDispatcher.h"
#include "src/cli/HandOver.h"
#include "src/model/Settings.h"
#include "src/model/WorryList.h"

namespace frettle::cli {

namespace {

// An export file larger than this is no export of a phone's worries.
constexpr std::size_t MAX_IMPORT_BYTES = 64 * 1024 * 1024;

// Loads one list through a temporary WorryList, so the records of the file are checked by the same
// reader that the lists themselves use.
std::vector<WorryPtr> importedList(const nlohmann::json& doc, const char* member,
                                   const std::string& what) {
    auto it = doc.find(member);
    // The document is const, and indexing a const object by a missing key is undefined, so the
    // member's presence is tested first.
    if (it == doc.end() || !it->is_object() || !it->contains("worries") ||
        !(*it)["worries"].is_array())
        throw CliError("the file has no list of " + what);
    // The list gets a dispatcher of its own, so whatever it announces while loading reaches no
    // listener of the app.
    WorryList list(std::make_shared<rt::EventDispatcher>());
    try {
        list.fromJSON(it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } catch (const WorryFormatError& e) {
        throw CliError("the file's " + what + " are damaged: " + e.what());
    }
    const auto& worries = list.worries();
    for (std::size_t i = 0; i < worries.size(); ++i)
        if (!worries[i]->id())
            throw CliError("the file's " + what + " are damaged: worries[" + std::to_string(i) +
                           "]: has no id");
    return worries;
}

void importAppend(std::string& out, const char* title, const ImportCounts& c) {
    out.append(title)
        .append(": ")
        .append(std::to_string(c.added))
        .append(" added, ")
        .append(std::to_string(c.replaced))
        .append(" replaced, ")
        .append(std::to_string(c.kept))
        .append(" kept, ")
        .append(std::to_string(c.skipped))
        .append(" skipped.");
}

}  // namespace

ExportedLists readImportText(std::string_view text) {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) throw CliError("the file is not JSON");
    // A missing name reads as null, which equals no string, so it ends in the same error as a
    // wrong name.
    if (!doc.is_object() ||
        doc.value("format", nlohmann::json()) != std::string(EXPORT_FORMAT_NAME))
        throw CliError("the file is not a Frettle export (no \"format\": \"" +
                       std::string(EXPORT_FORMAT_NAME) + "\")");
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer())
        throw CliError("the file's format version is missing");
    // An unsigned version too large for 64 signed bits turns negative here and passes this test,
    // but the next one refuses it; only exactly 1 gets through.
    if (version->get<std::int64_t>() > EXPORT_FORMAT_VERSION)
        throw CliError("the file was written by a later version of Frettle (format version " +
                       version->dump() + "); update Frettle to read it");
    if (version->get<std::int64_t>() != EXPORT_FORMAT_VERSION)
        throw CliError("the file's format version " + version->dump() + " is unknown");
    ExportedLists lists;
    lists.active = importedList(doc, "worries", "active worries");
    lists.history = importedList(doc, "history", "history worries");
    std::unordered_map<std::string, std::size_t> activeIds;
    // The ids can be dereferenced without a test because importedList has refused any worry that
    // lacks one.
    for (std::size_t i = 0; i < lists.active.size(); ++i) activeIds[*lists.active[i]->id()] = i;
    for (std::size_t i = 0; i < lists.history.size(); ++i)
        if (activeIds.count(*lists.history[i]->id()))
            throw CliError("the file's history worries are damaged: worries[" + std::to_string(i) +
                           "]: repeats the id " + *lists.history[i]->id() + " of an active worry");
    return lists;
}

std::optional<std::int64_t> lastChangedMs(const Worry& worry) {
    std::optional<std::int64_t> latest;
    // A date that cannot be read adds nothing: with a creation at 1000, an unreadable status date
    // and an action at 3000, the result is 3000.
    auto consider = [&latest](std::optional<std::int64_t> ms) {
        if (ms && (!latest || *ms > *latest)) latest = ms;
    };
    consider(worry.getCreationDate().epochMs());
    consider(worry.getStatusDate().epochMs());
    for (const WorryAction& a : worry.actions()) consider(a.getDate().epochMs());
    return latest;
}

// Say A is stored as active and last changed at 100, and the file has A in its history, changed at
// 200. A counts as replaced under the history, is appended there, is marked to leave the active
// list, and movedToHistory is set. Had the file's A changed at 100 or earlier, it would count as
// kept and stay active.
ImportResult mergeImported(const ExportedLists& stored, const ExportedLists& imported) {
    ImportResult r;
    r.merged = stored;
    struct Where {
        bool history;
        std::size_t index;
    };
    // Indexes into the stored lists. They hold for the merged copies too while those only grow at
    // the end. An id stored in both lists keeps its history place, since that list is entered
    // last.
    std::unordered_map<std::string, Where> storedIds;
    for (bool history : {false, true}) {
        const auto& list = history ? stored.history : stored.active;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (const auto& id = list[i]->id()) storedIds[*id] = {history, i};
    }
    // Moved worries leave their old place once every index has been used.
    std::vector<bool> leavesActive(stored.active.size()), leavesHistory(stored.history.size());
    for (bool history : {false, true}) {
        auto& into = history ? r.merged.history : r.merged.active;
        auto& counts = history ? r.history : r.active;
        bool& changed = history ? r.historyChanged : r.activeChanged;
        for (const WorryPtr& w : history ? imported.history : imported.active) {
            auto found = storedIds.find(*w->id());
            if (found == storedIds.end()) {
                into.push_back(w);
                ++counts.added;
                changed = true;
                continue;
            }
            const Where at = found->second;
            const auto& from = at.history ? stored.history : stored.active;
            const Worry& mine = *from[at.index];
            // An identical record in the other list is not skipped here; its equal dates make it
            // count as kept below, where it is.
            if (at.history == history && mine.storedJson() == w->storedJson()) {
                ++counts.skipped;
                continue;
            }
            auto theirs = lastChangedMs(*w), ours = lastChangedMs(mine);
            // A file copy without a readable date does not win. If only the stored copy lacks one,
            // the file's copy replaces it.
            if (!theirs || (ours && *theirs <= *ours)) {
                ++counts.kept;
                continue;
            }
            ++counts.replaced;
            changed = true;
            if (at.history == history) {
                // Replacing in place keeps the worry's position in the list.
                into[at.index] = w;
                continue;
            }
            (at.history ? leavesHistory : leavesActive)[at.index] = true;
            (at.history ? r.historyChanged : r.activeChanged) = true;
            (history ? r.movedToHistory : r.movedToActive) = true;
            into.push_back(w);
        }
    }
    auto dropLeaving = [](std::vector<WorryPtr>& list, const std::vector<bool>& leaving) {
        std::vector<WorryPtr> kept;
        kept.reserve(list.size());
        // Appended worries lie beyond the flags and stay: with three stored and one appended,
        // index 3 has no flag. Erasing during the merge instead would shift the indexes still to
        // be used.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (i >= leaving.size() || !leaving[i]) kept.push_back(list[i]);
        list.swap(kept);
    };
    dropLeaving(r.merged.active, leavesActive);
    dropLeaving(r.merged.history, leavesHistory);
    return r;
}

std::string importSummary(const ImportResult& result) {
    std::string out;
    importAppend(out, "Active worries", result.active);
    out.push_back('\n');
    importAppend(out, "History", result.history);
    return out;
}

// Unlike readImportText this parse throws on malformed text, so the text must have been checked
// before, as runImport does.
std::string importRequest(std::string_view exportText) {
    nlohmann::json doc = nlohmann::json::parse(exportText.begin(), exportText.end());
    return nlohmann::json{{"verb", "import"}, {"export", std::move(doc)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string importLocally(const std::string& dataDirectory, const ExportedLists& imported) {
    ExportedLists stored;
    try {
        // The error changes type because the caller, runThroughAppOrLocally, turns a CliError into
        // the user's one line but does not catch an ExportError.
        stored = readExportedLists(dataDirectory);
    } catch (const ExportError& e) {
        throw CliError(e.what());
    }
    ImportResult result = mergeImported(stored, imported);
    // Both lists in one commit: a failure leaves both as they were.
    std::vector<std::pair<std::string, rt::StoreValue>> lists;
    // An unchanged list is not written, and when neither changed the store is not opened for
    // saving at all.
    if (result.activeChanged) lists.emplace_back(Settings::WORRIES, listJson(result.merged.active));
    if (result.historyChanged)
        lists.emplace_back(Settings::HISTORY, listJson(result.merged.history));
    if (!lists.empty()) storeTogether(dataDirectory, std::move(lists));
    return importSummary(result);
}

int runImport(const std::string& dataDirectory, const std::string& path) {
    std::string text;
    ExportedLists imported;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw CliError(std::string("cannot open it: ") + std::strerror(errno));
        std::ostringstream all;
        all << in.rdbuf();
        if (in.bad()) throw CliError("cannot read it");
        text = all.str();
        if (text.size() > MAX_IMPORT_BYTES) throw CliError(path + " is too large for an export");
        imported = readImportText(text);
    } catch (const CliError& e) {
        std::fprintf(stderr, "frettle import: %s: %s\n", path.c_str(), e.what());
        return 1;
    }
    // The callback may hold references to the locals because it is called, if at all, before this
    // call returns.
    return runThroughAppOrLocally("import", dataDirectory, importRequest(text),
                                  [&] { return importLocally(dataDirectory, imported); });
}

}  // namespace frettle::cli
