/*
 * Checks that worry text survives being written to JSON and read back, byte for byte. One test
 * sends control characters, quotes, backslashes and multi-byte characters through one WorryList
 * into a second, at many positions in the text. The other reads hand-written surrogate escapes,
 * compares the text they give, and then sends that text through the same round trip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/model/StoredText.h"
#include "src/model/WorryList.h"

using namespace frettle;

namespace {

// Encodes one code point as one to four UTF-8 bytes. U+2028, for example, takes the three-byte
// branch and gives E2 80 A8. Zero gives a string holding one NUL byte, not an empty string.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Writes through one list and reads into another, so the result can only come from the stored
// JSON. A list that does not hold exactly one worry gives "<lost>", which fails the caller's
// comparison.
std::string roundTrip(const std::string& text, std::string* storedOut = nullptr) {
    WorryList list(nullptr);
    auto w = Worry::create();
    w->setText(text);
    list.add(w);
    const std::string stored = list.toJSON();
    if (storedOut) *storedOut = stored;
    WorryList back(nullptr);
    back.fromJSON(stored);
    return back.size() == 1 ? back.worries()[0]->text() : "<lost>";
}

// Wherever the character sits: the writer scans the text sixteen bytes at a time.
TEST(StoredText, EveryCodePointComesBackAsItWentInAtEveryOffset) {
    std::vector<char32_t> table;
    for (char32_t c = 0; c < 0x20; ++c) table.push_back(c);
    for (char32_t c : {U'"', U'\\', U'\x7F', U'\u2028', U'\u2029', U'\uFFFD', U'😟', U'✓'})
        table.push_back(c);
    for (char32_t c : table) {
        // Offsets 0 to 39 pass every position within a sixteen-byte block at least twice,
        // including 15, where a multi-byte character straddles two blocks.
        for (int offset = 0; offset < 40; ++offset) {
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c)
                                            << " at " << std::dec << offset);
            const std::string text = std::string(offset, 'a') + utf8(c) + std::string(40, 'b');
            std::string stored;
            ASSERT_EQ(roundTrip(text, &stored), text);
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise
            // compare as negative and fail.
            for (char b : stored) ASSERT_GE(static_cast<unsigned char>(b), 0x20u) << "unescaped";
        }
    }
}

struct Escaped {
    const char* name;
    std::string inStore;  // the text member as another program escaped it
    std::string reads;
};

TEST(StoredText, LoneSurrogateEscapesReadAsTheReplacementCharacter) {
    const std::string fffd = utf8(U'\uFFFD');
    // In "two highs" the first half has no partner and is replaced, while the second still pairs
    // with the low half after it. In the escaped backslash case, ud800 is plain text and must
    // stay.
    const Escaped table[] = {
        {"lone high", R"(a\ud83dz)", "a" + fffd + "z"},
        {"lone low", R"(a\ude1fz)", "a" + fffd + "z"},
        {"high at the end", R"(end\uD800)", "end" + fffd},
        {"two highs", R"(\ud83d\ud83d\ude1f)", fffd + utf8(U'😟')},
        {"a pair", R"(\ud83d\ude1f)", utf8(U'😟')},
        {"an escaped backslash", R"(\\ud800)", "\\ud800"},
        {"plain escapes", R"(\u0041\n\u001f)", "A\n\x1f"},
    };
    for (const Escaped& c : table) {
        SCOPED_TRACE(c.name);
        WorryList list(nullptr);
        list.fromJSON(R"({"worries":[{"id":"a","text":")" + c.inStore + R"("}]})");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.worries()[0]->text(), c.reads);
        EXPECT_EQ(roundTrip(c.reads), c.reads);
    }
    EXPECT_FALSE(storedtext::withLoneSurrogatesReplaced(R"({"text":"\ud83d\ude1f"})"));
}

}  // namespace
