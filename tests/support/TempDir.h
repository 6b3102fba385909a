/*
 * Gives a test its own folder on disk and ways to inspect files and SQLite databases by path,
 * apart from the code that wrote them. TempDir owns the folder, so declare it before the objects
 * that use it: C++ then destroys it after them. RawDb holds its own connection for as long as it
 * lives and turns SQL errors into exceptions.
 */
#pragma once

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace frettle_test {

// A fresh folder under /tmp for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        // A writable array, because mkdtemp puts the name it chose over the six X's in place.
        char pattern[] = "/tmp/frettle-test-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempDir() {
        // With an error_code a failed removal is not thrown; an exception leaving a destructor
        // would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    // A copy would remove the same folder while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return _path; }
    std::string operator/(const std::string& rel) const { return _path + "/" + rel; }

private:
    std::string _path;
};

// A file that cannot be opened reads as "", the same as an empty one.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream is flushed and closed at the end of the statement, so the bytes can be read
// back at once. The parent folder must already exist.
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Whether any regular file below `dir` holds these bytes.
inline bool anyFileContains(const std::string& dir, const std::string& needle) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file() &&
            readFile(entry.path().string()).find(needle) != std::string::npos)
            return true;
    }
    return false;
}

// 0xFFFF marks a failed stat: it lies above 07777 (0x0FFF), so no real mode can equal it.
inline unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0xFFFF;
    // Drops the file type bits, e.g. 0100600 for a regular file becomes 0600.
    return st.st_mode & 07777;
}

// A second, independent connection to a store's database, as another program would see it.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        // Without SQLITE_OPEN_CREATE a missing database is an error instead of a new empty file.
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
    }
    ~RawDb() { sqlite3_close(_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The message belongs to SQLite, so it is copied before sqlite3_free releases it.
            std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(sql + ": " + text);
        }
    }
    // The first column of the first row as text ("" when there is none); "<null>" for NULL.
    std::string text(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(_db));
        std::string out;
        if (sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            // The length is asked for after the text, since sqlite3_column_text may convert the
            // value first, and it keeps text with zero bytes in it whole.
            out = t ? std::string(reinterpret_cast<const char*>(t),
                                  static_cast<std::size_t>(sqlite3_column_bytes(s, 0)))
                    : "<null>";
        }
        sqlite3_finalize(s);
        return out;
    }
    // Still owned by this object: the caller must not close it or keep it longer.
    sqlite3* get() { return _db; }

private:
    sqlite3* _db = nullptr;
};

}  // namespace frettle_test
