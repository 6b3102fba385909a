/*
 * Reads the stored active and history lists from a data folder and renders them as JSON, CSV or
 * Markdown, to standard output or a file. runExport drives the path: both lists are read and
 * decoded, one renderer builds the whole text in memory, and only then is anything written, so
 * damaged data produces no partial export. ExportError carries a failure up to runExport, which
 * prints it and returns 1. The add command shares the store reading and the list's JSON form.
 */
#include "src/cli/Export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runtime/event/EventDispatcher.h"
#include "runtime/store/DataDirectory.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/StoreSnapshot.h"
#include "src/model/Settings.h"
#include "src/model/WorryList.h"

namespace frettle::cli {

namespace {

// Where Storage keeps the settings store of a data folder. Storage itself is not used: it
// creates the folder, and an export writes nothing.
std::string settingsStorePath(const std::string& dataDirectory) {
    return dataDirectory + "/local/" + Settings::STORE_NAME + ".sqlite";
}

// RFC 4180: quoted when it holds a separator, a quote or a line break; quotes doubled.
void appendCsvField(std::string& out, std::string_view field) {
    // Other fields, the empty one included, go out bare. For example, a "b", c becomes "a ""b"",
    // c".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// "text (stamp)", one action a line, newest first as stored.
std::string joinedActions(const Worry& w) {
    std::string out;
    for (const WorryAction& a : w.actions()) {
        if (!out.empty()) out.push_back('\n');
        out.append(a.text());
        if (!a.dateString().empty()) out.append(" (").append(a.dateString()).append(")");
    }
    return out;
}

// Inline Markdown for one line of the user's text: what would format, link or start a block
// is escaped, so the text reads as written.
std::string markdownLine(std::string_view line) {
    constexpr std::string_view ANYWHERE = "\\`*_[]<>|~#!";
    constexpr std::string_view AT_START = "-+=";
    std::string out;
    std::size_t i = 0;
    // Leading spaces become entities because Markdown would drop them, or read four of them as a
    // code block.
    for (; i < line.size() && line[i] == ' '; ++i) out.append("&nbsp;");
    const std::size_t start = i;
    // Digits then "." or ")" at the start would begin a numbered list.
    std::size_t listMark = start;
    while (listMark < line.size() && line[listMark] >= '0' && line[listMark] <= '9') ++listMark;
    // With no digits there is no list marker to break, so a leading dot stays bare. For "12. milk"
    // listMark is 2 and the result is "12\. milk".
    if (listMark == start) listMark = std::string_view::npos;
    for (; i < line.size(); ++i) {
        char c = line[i];
        // Without this, a typed "&lt;" would be shown as "<" instead of as written.
        if (c == '&') {
            out.append("&amp;");
            continue;
        }
        // The AT_START characters matter only as the first one after the leading spaces: "-b"
        // becomes "\-b" while "a-b" is left alone.
        if (ANYWHERE.find(c) != std::string_view::npos ||
            (i == start && AT_START.find(c) != std::string_view::npos) ||
            (i == listMark && (c == '.' || c == ')')))
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// The text's lines, each escaped, joined by hard line breaks indented to `indent`.
std::string markdownText(std::string_view text, std::string_view indent) {
    if (text.empty()) return "(no text)";
    std::string out;
    std::size_t from = 0;
    while (true) {
        std::size_t nl = text.find('\n', from);
        std::string_view line = text.substr(from, nl == std::string_view::npos ? nl : nl - from);
        // Text with CRLF line ends would otherwise leave a carriage return before the break.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.append(markdownLine(line));
        if (nl == std::string_view::npos) break;
        out.append("<br>\n").append(indent);
        from = nl + 1;
    }
    return out;
}

void appendMarkdownList(std::string& out, std::string_view title,
                        const std::vector<WorryPtr>& worries) {
    out.append("## ").append(title).append(" (").append(std::to_string(worries.size()));
    out.append(")\n\n");
    if (worries.empty()) {
        out.append("None.\n\n");
        return;
    }
    for (std::size_t i = 0; i < worries.size(); ++i) {
        const Worry& w = *worries[i];
        std::string number = std::to_string(i + 1) + ". ";
        // The indent is as wide as the number, three spaces for "1. " and four for "10. ", since
        // Markdown counts a line as part of a list item only when it lines up with the item's
        // text.
        std::string indent(number.size(), ' ');
        out.append(number).append(markdownText(w.text(), indent)).append("\n\n");
        out.append(indent).append("- Status: ").append(markdownLine(w.status())).append("\n");
        out.append(indent).append("- Came up again: ").append(std::to_string(w.worryCount()));
        out.append(w.worryCount() == 1 ? " time\n" : " times\n");
        if (w.createdDateString())
            out.append(indent).append("- Written: ").append(*w.createdDateString()).append("\n");
        if (w.statusDateString())
            out.append(indent)
                .append("- Status changed: ")
                .append(*w.statusDateString())
                .append("\n");
        // Two more columns for the "- " of the bullet, so later lines of an action stay inside
        // that bullet.
        std::string nested = indent + "  ";
        for (const WorryAction& a : w.actions()) {
            out.append(indent).append("- Action: ");
            out.append(markdownText(a.text(), nested));
            if (!a.dateString().empty()) out.append(" (").append(a.dateString()).append(")");
            out.append("\n");
        }
        out.append("\n");
    }
}

std::string errnoText(int err) { return std::strerror(err); }

// Loops because write may accept only part of the content; an interrupted call is simply repeated.
// Failure throws errno as a plain int, which writePrivateFileAtomically catches and turns into an
// ExportError naming the path.
void writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw errno;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

// Joins the worries' own stored JSON without parsing it again; an empty list gives {"worries":[]}.
// The add command looks for exactly this opening and ending when it appends to stored text, so a
// change of shape here has to be matched there.
std::string listJson(const std::vector<WorryPtr>& worries) {
    std::string out = R"({"worries":[)";
    for (std::size_t i = 0; i < worries.size(); ++i) {
        if (i > 0) out.push_back(',');
        out.append(worries[i]->storedJson());
    }
    return out.append("]}");
}

std::optional<ExportFormat> exportFormatNamed(std::string_view name) {
    if (name == "json") return ExportFormat::Json;
    if (name == "csv") return ExportFormat::Csv;
    if (name == "markdown") return ExportFormat::Markdown;
    return std::nullopt;
}

// Nothing stored counts as an empty list, while a value that is not text or that the reader
// rejects is an error. The `what` text is put into the message before "are damaged", so it must be
// a plural.
std::vector<WorryPtr> storedWorries(const std::optional<rt::StoreValue>& value,
                                    const std::string& what) {
    if (!value) return {};
    const auto* text = std::get_if<std::string>(&*value);
    if (!text) throw ExportError("the stored " + what + " are damaged: not text");
    // The lists' own reader: the same repairs and checks as when the app starts.
    WorryList list(std::make_shared<rt::EventDispatcher>());
    try {
        list.fromJSON(*text);
    } catch (const WorryFormatError& e) {
        throw ExportError("the stored " + what + " are damaged: " + e.what());
    }
    return list.worries();
}

std::map<std::string, std::optional<rt::StoreValue>> readStoredValues(
    const std::string& dataDirectory, const std::vector<std::string>& keys) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder is accepted. Checking first gives a
    // message about the folder itself rather than about the store inside it.
    if (::stat(dataDirectory.c_str(), &st) != 0)
        throw ExportError("cannot open the data folder " + dataDirectory + ": " + errnoText(errno));
    if (!S_ISDIR(st.st_mode)) throw ExportError(dataDirectory + " is not a folder");
    try {
        return rt::StoreSnapshot::read(settingsStorePath(dataDirectory), keys);
    } catch (const rt::StoreError& e) {
        // Store failures are rethrown as ExportError so that callers have one type to catch; the
        // add command turns it into its own CliError.
        throw ExportError(e.what());
    }
}

ExportedLists readExportedLists(const std::string& dataDirectory) {
    // Both keys go into one read, so the two lists come from the same snapshot of the store.
    auto values = readStoredValues(dataDirectory, {Settings::WORRIES, Settings::HISTORY});
    ExportedLists lists;
    lists.active = storedWorries(values[Settings::WORRIES], "active worries");
    lists.history = storedWorries(values[Settings::HISTORY], "history worries");
    return lists;
}

// Each list is embedded as the complete object listJson makes, so the active array sits at
// worries.worries and the history array at history.worries. The version is written as a bare
// number.
std::string exportJson(const ExportedLists& lists) {
    std::string out = R"({"format":")";
    out.append(EXPORT_FORMAT_NAME).append(R"(","version":)");
    out.append(std::to_string(EXPORT_FORMAT_VERSION));
    out.append(R"(,"worries":)").append(listJson(lists.active));
    out.append(R"(,"history":)").append(listJson(lists.history));
    return out.append("}\n");
}

std::string exportCsv(const ExportedLists& lists) {
    std::string out =
        "list,id,text,status,worryCount,saved,createdDateString,statusDateString,actions\r\n";
    // The order of the appends must match the header's columns. A missing id or date becomes an
    // empty field, and the count and the flag need no quoting because they cannot hold a
    // separator.
    auto rows = [&out](std::string_view list, const std::vector<WorryPtr>& worries) {
        for (const WorryPtr& p : worries) {
            const Worry& w = *p;
            out.append(list).push_back(',');
            appendCsvField(out, w.id().value_or(""));
            out.push_back(',');
            appendCsvField(out, w.text());
            out.push_back(',');
            appendCsvField(out, w.status());
            out.append(",").append(std::to_string(w.worryCount()));
            out.append(w.saved() ? ",true," : ",false,");
            appendCsvField(out, w.createdDateString().value_or(""));
            out.push_back(',');
            appendCsvField(out, w.statusDateString().value_or(""));
            out.push_back(',');
            appendCsvField(out, joinedActions(w));
            out.append("\r\n");
        }
    };
    rows("active", lists.active);
    rows("history", lists.history);
    return out;
}

std::string exportMarkdown(const ExportedLists& lists) {
    std::string out = "# Frettle worries\n\n";
    appendMarkdownList(out, "Active worries", lists.active);
    appendMarkdownList(out, "History", lists.history);
    // Safe for empty lists too, as "None." is also followed by a blank line.
    out.pop_back();  // one blank line too many at the end
    return out;
}

std::string exportText(const ExportedLists& lists, ExportFormat format) {
    switch (format) {
        case ExportFormat::Json:
            return exportJson(lists);
        case ExportFormat::Csv:
            return exportCsv(lists);
        case ExportFormat::Markdown:
            return exportMarkdown(lists);
    }
    // Reached only by a value that none of the cases names.
    return {};
}

// Writes a temporary file beside the target and renames it over the target, so a reader of `path`
// sees either the old content or the complete new one. A failure before the rename leaves the old
// file untouched and removes the temporary one.
void writePrivateFileAtomically(const std::string& path, std::string_view content) {
    if (path.empty()) throw ExportError("no output file named");
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is refused as not regular instead of
    // being replaced. ENOENT is the normal case of a new file.
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw ExportError(path + " is a folder, not a file");
        if (!S_ISREG(st.st_mode))
            throw ExportError("will not replace " + path + ": it is not a regular file");
    } else if (errno != ENOENT) {
        throw ExportError("cannot write " + path + ": " + errnoText(errno));
    }
    // The temporary file shares the target's folder because rename cannot move a file between file
    // systems.
    const std::string folder = rt::DataDirectory::parentOf(path);
    std::string temp = folder + "/.frettle-export-XXXXXX";
    // mkostemp overwrites the X's in `temp` with the name it chose, which the rename and the
    // unlink below then use. The 0600 mode stays with the file after the rename, whatever mode the
    // replaced file had.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // 0600
    if (fd < 0) throw ExportError("cannot write in " + folder + ": " + errnoText(errno));
    try {
        writeAll(fd, content);
        // Flushed before the rename, so that after a crash the final name does not point to
        // content that had not reached the disk.
        if (::fsync(fd) != 0) throw errno;
        if (::close(fd) != 0) {
            // The descriptor counts as gone even when close fails; closing the number again in the
            // handler could hit one reused elsewhere.
            fd = -1;
            throw errno;
        }
        fd = -1;
        if (::rename(temp.c_str(), path.c_str()) != 0) throw errno;
    } catch (int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        throw ExportError("cannot write " + path + ": " + errnoText(err));
    }
    // The rename is an entry in the folder, so the folder has to be synced as well for it to
    // survive a crash.
    rt::DataDirectory::syncEntries(folder);
}

int runExport(const std::string& dataDirectory, ExportFormat format,
              const std::optional<std::string>& output) {
    try {
        std::string text = exportText(readExportedLists(dataDirectory), format);
        if (!output || *output == "-") {
            // fwrite may only fill the buffer, so an error such as a full disk can first show up
            // in the flush.
            if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
                std::fflush(stdout) != 0)
                throw ExportError(std::string("cannot write to standard output: ") +
                                  errnoText(errno));
        } else {
            writePrivateFileAtomically(*output, text);
        }
        return 0;
    } catch (const ExportError& e) {
        std::fprintf(stderr, "frettle export: %s\n", e.what());
        return 1;
    }
}

}  // namespace frettle::cli
