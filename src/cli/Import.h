#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/cli/Export.h"

namespace frettle::cli {

// What an import did with the worries of one list of the file.
struct ImportCounts {
    int added = 0;     // ids not stored before
    int replaced = 0;  // stored, and the file's copy changed later
    int kept = 0;      // stored, and the file's copy did not change later
    int skipped = 0;   // stored exactly so, in the same list
};

struct ImportResult {
    ExportedLists merged;
    ImportCounts active, history;  // by the list the file has the worry in
    bool activeChanged = false, historyChanged = false;
    // A replaced worry went from one list to the other.
    bool movedToActive = false, movedToHistory = false;
};

// The worries of a JSON export, every record checked: a damaged record, a worry without an id
// or one that both lists hold, a wrong header or a later version throws CliError naming it.
ExportedLists readImportText(std::string_view text);

// When a worry last changed: the latest of its creation, its status change and its actions'
// dates; none when none of them can be read.
std::optional<std::int64_t> lastChangedMs(const Worry& worry);

// Merges by id: new worries are appended to the list the file has them in; a stored worry is
// replaced (and moved to the file's list) only when the file's copy changed strictly later.
ImportResult mergeImported(const ExportedLists& stored, const ExportedLists& imported);

// "Active worries: 1 added, 0 replaced, 2 kept, 3 skipped." and the same for the history.
std::string importSummary(const ImportResult& result);

// The hand-over request of `frettle import`: the export itself under "export".
std::string importRequest(std::string_view exportText);

// Merges into the folder's lists while the caller holds its instance lock; returns the summary
// once the store has the lists on disk. Throws CliError (or StoreError).
std::string importLocally(const std::string& dataDirectory, const ExportedLists& imported);

// The verb: reads and checks the whole file first, so that a damaged one changes nothing.
int runImport(const std::string& dataDirectory, const std::string& path);

}  // namespace frettle::cli
