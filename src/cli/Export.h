#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/store/LocalStore.h"
#include "src/model/Worry.h"

namespace frettle::cli {

// What `frettle export` could not do; the message is the one line the user sees.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ExportFormat { Json, Csv, Markdown };

// "json", "csv", "markdown"; none for anything else.
std::optional<ExportFormat> exportFormatNamed(std::string_view name);

// Both lists, each in its stored order.
struct ExportedLists {
    std::vector<WorryPtr> active;
    std::vector<WorryPtr> history;
};

// The version of the JSON export's header; a reader refuses a later one.
inline constexpr int EXPORT_FORMAT_VERSION = 1;
inline constexpr std::string_view EXPORT_FORMAT_NAME = "frettle-export";

// Reads both lists of the data folder as one snapshot of its store, writing nothing and
// leaving the instance lock to whoever holds it. Throws ExportError for a missing folder, a
// damaged or unreadable store, or a list that cannot be read.
ExportedLists readExportedLists(const std::string& dataDirectory);
// The values under `keys` in the folder's settings store, read as one snapshot in the same
// way. Throws ExportError.
std::map<std::string, std::optional<rt::StoreValue>> readStoredValues(
    const std::string& dataDirectory, const std::vector<std::string>& keys);
// One stored list read by the lists' own reader (none stored: no worries); `what` names it in
// the error. Throws ExportError.
std::vector<WorryPtr> storedWorries(const std::optional<rt::StoreValue>& value,
                                    const std::string& what);

// {"worries": [the worries' stored forms]}, as the lists store themselves.
std::string listJson(const std::vector<WorryPtr>& worries);

// {"format": "frettle-export", "version": 1, "worries": <active list's stored form>,
//  "history": <archived list's stored form>}
std::string exportJson(const ExportedLists& lists);
// A header row, then one row per worry (active first), lines ending in CRLF; fields holding
// a comma, a quote or a line break are quoted.
std::string exportCsv(const ExportedLists& lists);
// Both lists as a document for people to read.
std::string exportMarkdown(const ExportedLists& lists);
std::string exportText(const ExportedLists& lists, ExportFormat format);

// Writes `content` to `path` through a private (0600) file in the same folder renamed over
// it, so that a failure leaves either the old file or none. Refuses to replace anything but a
// regular file. Throws ExportError.
void writePrivateFileAtomically(const std::string& path, std::string_view content);

// The verb: exports to the file `output`, or to standard output for none or "-". Errors go
// to standard error as one line; returns the exit status.
int runExport(const std::string& dataDirectory, ExportFormat format,
              const std::optional<std::string>& output);

}  // namespace frettle::cli
