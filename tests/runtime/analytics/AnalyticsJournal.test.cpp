/*
 * Checks what analytics leaves on disk: a journal of one JSON record per line and a file holding
 * the client id. Each test works in its own temporary folder and reads the files back through
 * helpers, so it checks the stored bytes as well as the return values. The UTF-8 cutting helper is
 * tested here too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/analytics/AnalyticsClientId.h"
#include "runtime/analytics/AnalyticsJournal.h"
#include "runtime/util/Log.h"
#include "tests/support/JournalLines.h"
#include "tests/support/TempDir.h"

using frettle_test::journalRecords;
using frettle_test::modeOf;
using frettle_test::readFile;
using frettle_test::TempDir;
using frettle_test::writeFile;

namespace {

TEST(AnalyticsJournal, AppendsOneOwnerOnlyLinePerRecordInAFolderItMakes) {
    TempDir dir;
    rt::AnalyticsJournal journal(dir / "data/nested");
    ASSERT_TRUE(journal.append({{"service", "flurry"}, {"n", 1}}));
    // The newline inside the text must be escaped when written, or this record would spread over
    // two lines and the count below would be wrong.
    ASSERT_TRUE(journal.append({{"service", "google-analytics"}, {"text", "line\nbreak"}}));
    auto records = journalRecords(journal.path());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["n"], 1);
    EXPECT_EQ(records[1]["text"], "line\nbreak");
    EXPECT_EQ(modeOf(journal.path()), 0600u);
}

TEST(AnalyticsJournal, RecordsFromSeveralThreadsStayWhole) {
    TempDir dir;
    rt::AnalyticsJournal journal(dir.path());
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&journal, t] {
            for (int i = 0; i < 50; ++i)
                journal.append({{"thread", t}, {"i", i}, {"pad", std::string(200, 'x')}});
        });
    for (auto& w : writers) w.join();
    // Four threads with 50 records each make 200, and a line torn by another writer would fail to
    // parse or change the count.
    EXPECT_EQ(journalRecords(journal.path()).size(), 200u);
}

TEST(AnalyticsJournal, AFullJournalIsMovedAsideAndStartedAgain) {
    TempDir dir;
    rt::AnalyticsJournal journal(dir.path());
    const std::string pad(4000, 'p');
    std::size_t written = 0;
    while (written <= rt::AnalyticsJournal::MAX_BYTES) {
        ASSERT_TRUE(journal.append({{"pad", pad}}));
        // Counts 4012 bytes for each record, so the loop ends once the estimated total passes
        // MAX_BYTES.
        written += pad.size() + 12;
    }
    EXPECT_TRUE(std::filesystem::exists(journal.path() + ".1"));
    EXPECT_LE(std::filesystem::file_size(journal.path()), rt::AnalyticsJournal::MAX_BYTES);
    EXPECT_FALSE(journalRecords(journal.path()).empty());
}

TEST(AnalyticsJournal, AnUnwritableFolderIsReportedOnceAndNothingCrashes) {
    TempDir dir;
    // A regular file in the middle of the path makes creating the folder fail even for root, which
    // permission bits would not stop.
    writeFile(dir / "blocker", "a file where the folder should be");
    rt::AnalyticsJournal journal(dir / "blocker/data");
    rt::log::Capture log;
    EXPECT_FALSE(journal.append({{"a", 1}}));
    EXPECT_FALSE(journal.append({{"a", 2}}));
    int lines = 0;
    for (const auto& l : log.lines())
        if (l.find("Analytics journal") != std::string::npos) ++lines;
    // Both appends fail but only the first is logged, so a lasting fault does not fill the log.
    EXPECT_EQ(lines, 1);
}

TEST(TruncateUtf8, NeverSplitsACharacter) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    // The limit counts bytes. In the "caf" rows the last letter takes bytes 4 and 5, so a limit of
    // 4 falls inside it and the cut moves back to 3, while 5 keeps it whole. The three-byte
    // characters with a limit of 4 leave room for just one.
    const Case cases[] = {
        {"abcdef", 10, "abcdef"},
        {"abcdef", 3, "abc"},
        {"caf\xC3\xA9!", 4, "caf"},
        {"caf\xC3\xA9!", 5, "caf\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC"},
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::truncateUtf8(c.text, c.max), c.expected) << c.text;
}

TEST(AnalyticsClientId, IsMadeOnceAndKeptOwnerOnly) {
    TempDir dir;
    std::string first = rt::AnalyticsClientId::load(dir.path());
    EXPECT_TRUE(rt::AnalyticsClientId::valid(first));
    EXPECT_EQ(rt::AnalyticsClientId::load(dir.path()), first);
    EXPECT_EQ(modeOf(dir / rt::AnalyticsClientId::FILE_NAME), 0600u);
    TempDir other;
    // Another folder gets another id, so the id belongs to the folder and not to the machine.
    EXPECT_NE(rt::AnalyticsClientId::load(other.path()), first);
}

TEST(AnalyticsClientId, ADamagedIdIsKeptAsideAndReplaced) {
    TempDir dir;
    writeFile(dir / rt::AnalyticsClientId::FILE_NAME, "not-a-uuid\n");
    rt::log::Capture log;
    std::string id = rt::AnalyticsClientId::load(dir.path());
    EXPECT_TRUE(rt::AnalyticsClientId::valid(id));
    EXPECT_EQ(readFile(dir / (std::string(rt::AnalyticsClientId::FILE_NAME) + ".damaged")),
              "not-a-uuid\n");
    EXPECT_TRUE(log.contains("kept aside"));
    // Loading again shows that the replacement was saved and not merely returned.
    EXPECT_EQ(rt::AnalyticsClientId::load(dir.path()), id);
}

}  // namespace
