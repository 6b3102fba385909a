// Bad symbol data fails when the library loads, with a message that names the file, the symbol
// and the part.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/assets/AssetError.h"
#include "runtime/assets/SymbolLibrary.h"
#include "runtime/util/Log.h"
#include "tests/support/AssetFixture.h"

using namespace rt;

namespace {

const char* const SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="72" height="72"><rect width="72" height="72"/></svg>)";

// One row is a set of files to write and the single problem that loading them must give. The
// fields are matched in different ways: file by its ending, symbol and part exactly, message as a
// substring.
struct ErrorCase {
    // Becomes the last piece of the test's name, so it must be unique among the rows and use only
    // letters, digits and underscores.
    std::string name;
    std::map<std::string, std::string> files;  // relative path -> text; "symbols/a.json" etc.
    std::string file;                          // the problem's file ends with this
    std::string symbol;                        // the problem's symbol
    // A path of child names joined by dots. Drawings and keys add a zero-based index, and a child
    // without a name is written as its own index, as in "[1].shape[0]". Empty when the problem is
    // reported for the symbol without naming a part.
    std::string part;                          // the problem's part
    // Keep run-dependent text out of this fragment. The DefinedTwice row, for instance, stops at
    // "the first is in", just before a path.
    std::string message;                       // a fragment of the message
};

// Wraps comma-separated "Name": { ... } entries in the outer object. The body is pasted in
// unchecked, which lets a row hand malformed values such as 1e400 to the loader.
std::string symbolsFile(const std::string& body) { return "{ \"symbols\": {" + body + "} }"; }

// Each row must give exactly one problem, so everything in it apart from the intended mistake has
// to be valid. Indexes count from 0 but frames from 1: in KeyframeOutsideTheTimeline, keys[1] is
// the second key, and its frame 21 lies outside 1..20. A lone drawing written without a list is
// still reported as shape[0]. In ContainsItself the problem sits on Outer's child "inner", while
// the chain in the message starts at the symbol which that child refers to.
const std::vector<ErrorCase> CASES = {
    {"UnknownField",
     {{"symbols/a.json", symbolsFile(R"("TitleAsset": { "children": [
         { "name": "label", "text": { "value": "Hi", "colr": "#FFFFFF" } } ] })")}},
     "a.json",
     "TitleAsset",
     "label",
     "unknown field 'colr' (did you mean 'color'?)"},
    {"UnknownSymbolField",
     {{"symbols/a.json", symbolsFile(R"("TitleAsset": { "frame": 3 })")}},
     "a.json",
     "TitleAsset",
     "",
     "unknown field 'frame' (did you mean 'frames'?)"},
    {"UnknownMotion",
     {{"symbols/a.json", symbolsFile(R"("SpinAsset": { "frames": 4, "motion": "calm" })")}},
     "a.json",
     "SpinAsset",
     "",
     "'motion' must be \"decorative\" or \"essential\", not \"calm\""},
    {"MotionWithoutFrames",
     {{"symbols/a.json", symbolsFile(R"("SpinAsset": { "motion": "essential" })")}},
     "a.json",
     "SpinAsset",
     "",
     "'motion' needs 'frames'"},
    {"BadHexColour",
     {{"symbols/a.json", symbolsFile(R"("CardAsset": { "children": [ { "name": "bg",
         "shape": [ { "rect": [0, 0, 10, 10], "fill": "#0072CE" }, { "circle": [0, 0, 4], "fill": "#12345G" } ] } ] })")}},
     "a.json",
     "CardAsset",
     "bg.shape[1]",
     "bad colour '#12345G' for 'fill'"},
    {"MisspeltPaletteColour",
     {{"palette.json", R"({ "colors": { "primary": "#0072CE" } })"},
      {"symbols/a.json", symbolsFile(R"("CardAsset": { "children": [ { "name": "box", "children": [
         { "name": "edge", "shape": { "line": [0, 0, 5, 5], "stroke": "primry" } } ] } ] })")}},
     "a.json",
     "CardAsset",
     "box.edge.shape[0]",
     "bad colour 'primry' for 'stroke' (did you mean 'primary'?)"},
    {"BadPathData",
     {{"symbols/a.json", symbolsFile(R"("ArrowAsset": { "children": [ { "name": "arrow",
         "shape": { "path": "M 0 0 L 10 banana", "fill": "#000000" } } ] })")}},
     "a.json",
     "ArrowAsset",
     "arrow.shape[0]",
     "bad path data 'M 0 0 L 10 banana'"},
    {"MissingFile",
     {{"symbols/a.json",
       symbolsFile(
           R"("IconHome": { "children": [ { "name": "icon", "svg": "icons/hoem.svg" } ] })")}},
     "a.json",
     "IconHome",
     "icon",
     "file 'icons/hoem.svg' not found"},
    {"MissingBitmap",
     {{"symbols/a.json",
       symbolsFile(
           R"("LogoAsset": { "children": [ { "name": "logo", "bitmap": "art/logo.png" } ] })")}},
     "a.json",
     "LogoAsset",
     "logo",
     "file 'art/logo.png' not found"},
    {"FilePathLeavingTheLibrary",
     {{"symbols/a.json",
       symbolsFile(
           R"("IconHome": { "children": [ { "name": "icon", "svg": "../icons/home.svg" } ] })")}},
     "a.json",
     "IconHome",
     "icon",
     "bad file path '../icons/home.svg'"},
    {"UnreadableSvg",
     {{"icons/broken.svg", "<svg this is not"},
      {"symbols/a.json",
       symbolsFile(
           R"("IconHome": { "children": [ { "name": "icon", "svg": "icons/broken.svg" } ] })")}},
     "a.json",
     "IconHome",
     "icon",
     "cannot read SVG file 'icons/broken.svg'"},
    {"UnreadablePng",
     {{"art/logo.png", "not a png"},
      {"symbols/a.json",
       symbolsFile(
           R"("LogoAsset": { "children": [ { "name": "logo", "bitmap": "art/logo.png" } ] })")}},
     "a.json",
     "LogoAsset",
     "logo",
     "cannot read PNG file 'art/logo.png'"},
    {"MissingSymbol",
     {{"symbols/a.json",
       symbolsFile(R"("MenuAsset": { "children": [ { "name": "panel", "children": [
         { "name": "homeButton", "symbol": "IconHoem" } ] } ] },
         "IconHome": { "children": [] })")}},
     "a.json",
     "MenuAsset",
     "panel.homeButton",
     "unknown symbol 'IconHoem' (did you mean 'IconHome'?)"},
    {"UnknownLabelOfANestedClip",
     {{"symbols/a.json",
       symbolsFile(
           R"("Holder": { "children": [ { "name": "dot", "symbol": "Dot", "frame": "onn" } ] },
         "Dot": { "frames": 2, "labels": { "off": 1, "on": 2 }, "children": [] })")}},
     "a.json",
     "Holder",
     "dot",
     "symbol 'Dot' has no frame label 'onn'"},
    {"UnknownLabelInASpan",
     {{"symbols/a.json",
       symbolsFile(R"("ButtonAsset": { "frames": 2, "labels": { "off": 1, "on": 2 }, "children": [
         { "name": "face", "span": "pressed", "shape": { "circle": [0, 0, 4], "fill": "#000000" } } ] })")}},
     "a.json",
     "ButtonAsset",
     "face",
     "unknown frame label 'pressed' (labels: off, on)"},
    {"KeyframeOutsideTheTimeline",
     {{"symbols/a.json", symbolsFile(R"("Morph": { "frames": 20, "children": [
         { "name": "bar", "children": [], "keys": [ { "frame": 1, "x": 0 }, { "frame": 21, "x": 5 } ] } ] })")}},
     "a.json",
     "Morph",
     "bar.keys[1]",
     "frame 21 is outside 1..20"},
    {"UnknownEase",
     {{"symbols/a.json", symbolsFile(R"("Morph": { "frames": 20, "children": [
         { "name": "bar", "children": [], "keys": [ { "frame": 1, "x": 0, "ease": "quadInOot" }, { "frame": 20, "x": 5 } ] } ] })")}},
     "a.json",
     "Morph",
     "bar.keys[0]",
     "unknown ease 'quadInOot' (did you mean 'quadInOut'?)"},
    {"KeysOutsideAClip",
     {{"symbols/a.json",
       symbolsFile(
           R"("Still": { "children": [ { "name": "bar", "children": [], "keys": [] } ] })")}},
     "a.json",
     "Still",
     "bar",
     "'keys' is only for direct children of a symbol with 'frames'"},
    {"TwoKindsOfContent",
     {{"symbols/a.json",
       symbolsFile(
           R"("Still": { "children": [ { "name": "bar", "symbol": "Still", "text": {} } ] })")}},
     "a.json",
     "Still",
     "bar",
     "a child has one kind of content, this one has text, symbol"},
    {"SiblingsWithOneName",
     {{"symbols/a.json",
       symbolsFile(R"("Still": { "children": [ { "name": "bar" }, { "name": "bar" } ] })")}},
     "a.json",
     "Still",
     "bar",
     "two children are named 'bar'"},
    {"WrongType",
     {{"symbols/a.json",
       symbolsFile(R"("Still": { "children": [ { "name": "bar", "alpha": "half" } ] })")}},
     "a.json",
     "Still",
     "bar",
     "'alpha' must be a number, not 'half'"},
    {"UnnamedChildIsNamedByIndex",
     {{"symbols/a.json",
       symbolsFile(R"("Still": { "children": [ {}, { "shape": { "rect": [0, 0, 1, 1] } } ] })")}},
     "a.json",
     "Still",
     "[1].shape[0]",
     "a drawing needs a 'fill' or a 'stroke'"},
    {"InvalidJson",
     {{"symbols/a.json", "{ \"symbols\": { \"Still\": { \"children\": [ } } }"}},
     "a.json",
     "Still",
     "",
     "not valid JSON: parse error at line 1"},
    {"NumberBeyondADouble",
     {{"symbols/a.json", symbolsFile(R"("Still": { "children": [] }, "Moving": { "children": [
         { "name": "box", "x": 1e400 } ] })")}},
     "a.json",
     "Moving",
     "",
     "not valid JSON: number overflow parsing '1e400'"},
    {"DefinedTwice",
     {{"symbols/a.json", symbolsFile(R"("Still": { "children": [] })")},
      {"symbols/b.json", symbolsFile(R"("Still": { "children": [] })")}},
     "b.json",
     "Still",
     "",
     "defined twice; the first is in"},
    {"ContainsItself",
     {{"symbols/a.json",
       symbolsFile(R"("Outer": { "children": [ { "name": "inner", "symbol": "Inner" } ] },
         "Inner": { "children": [ { "name": "box", "children": [ { "name": "back", "symbol": "Outer" } ] } ] })")}},
     "a.json",
     "Outer",
     "inner",
     "symbol contains itself: Inner > Outer > Inner"},
    {"MissingGenerator",
     {{"symbols/a.json",
       symbolsFile(R"("PaperFoldAnimationAsset": { "generator": "paperFold" })")}},
     "a.json",
     "PaperFoldAnimationAsset",
     "",
     "generator 'paperFold' is not registered"},
    {"GeneratedSymbolWithChildren",
     {{"symbols/a.json", symbolsFile(R"("Fold": { "generator": "paperFold", "children": [] })")}},
     "a.json",
     "Fold",
     "",
     "a generated symbol takes only 'generator' and 'params', not 'children'"},
};

class SymbolLoadError : public ::testing::TestWithParam<ErrorCase> {};

}  // namespace

// Loading happens in the constructor, so the test writes the row's files, constructs the library
// and does its checking in the catch block. The problem is checked three times: as structured
// fields, inside the text of what(), and in the log.
TEST_P(SymbolLoadError, NamesFileSymbolAndPart) {
    const ErrorCase& c = GetParam();
    // Declared first and so destroyed last, after the library and the log capture.
    AssetDir dir;
    for (const auto& [path, text] : c.files) dir.write(path, text);
    // Must exist before the library is constructed, because the log line checked at the end is
    // written during loading.
    log::Capture capture;
    try {
        // The empty generator set is what makes 'paperFold' unregistered in MissingGenerator.
        // GeneratedSymbolWithChildren uses the same name yet expects only the complaint about
        // 'children', so the loader must not report the generator there as well.
        SymbolLibrary lib(dir.path(), SymbolGenerators{});
        // Reached only if nothing was thrown. FAIL returns from the test, so the checks below are
        // never skipped unnoticed.
        FAIL() << "the library loaded";
    } catch (const AssetError& e) {
        // Fatal on purpose: front() on an empty list is undefined. The exact count also catches a
        // loader that reports follow-on problems for a single mistake.
        ASSERT_EQ(e.problems().size(), 1u) << e.what();
        const AssetProblem& p = e.problems().front();
        std::string file = p.file;
        EXPECT_GE(file.size(), c.file.size());
        // Compares only the ending, since the folder in front of it belongs to the fixture. For a
        // 20-character path and "a.json" (6 characters) the tail starts at 14. The min keeps the
        // unsigned subtraction from wrapping when the path is shorter than expected; the start is
        // then 0 and the comparison fails normally.
        EXPECT_EQ(file.substr(file.size() - std::min(file.size(), c.file.size())), c.file);
        EXPECT_EQ(p.symbol, c.symbol);
        EXPECT_EQ(p.part, c.part);
        EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
        // The fields above could be right while the readable text leaves them out, so file, symbol
        // and part are looked for in it too.
        std::string what = e.what();
        EXPECT_NE(what.find(c.file), std::string::npos) << what;
        if (!c.symbol.empty()) {
            EXPECT_NE(what.find("symbol '" + c.symbol + "'"), std::string::npos) << what;
        }
        // A problem without a part has nothing to find here; searching for "part ''" would demand
        // an empty label in the message.
        if (!c.part.empty()) {
            EXPECT_NE(what.find("part '" + c.part + "'"), std::string::npos) << what;
        }
        // Whoever catches the exception may not print it, so the same fragment must also have
        // reached the log.
        EXPECT_TRUE(capture.contains(c.message)) << "no log line for " << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, SymbolLoadError, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                             // Gives names such as
                             // Symbols/SymbolLoadError.NamesFileSymbolAndPart/UnknownEase, so a
                             // failing row can be recognised and filtered by name. GoogleTest
                             // rejects duplicate names.
                             return info.param.name;
                         });

// Loading must carry on past the first bad symbol and throw once at the end with everything it
// found.
TEST(SymbolLoadErrors, EveryProblemOfOneLoadIsReported) {
    AssetDir dir;
    // Three symbols with one mistake each: an alpha above 1, a frame count below 1 and a reference
    // to a symbol that does not exist. The third can only be judged against the names of all
    // symbols.
    dir.symbols(R"("One": { "children": [ { "name": "a", "alpha": 2 } ] },
                   "Two": { "frames": 0 },
                   "Fine": { "children": [ { "name": "c", "symbol": "Nowhere" } ] })");
    try {
        SymbolLibrary lib(dir.path());
        FAIL();
    } catch (const AssetError& e) {
        // Exactly 3 means that no mistake stopped the search and none was counted twice.
        ASSERT_EQ(e.problems().size(), 3u) << e.what();
        std::string what = e.what();
        EXPECT_NE(what.find("3 problems"), std::string::npos) << what;
        EXPECT_NE(what.find("symbol 'One', part 'a': 'alpha' must be between 0 and 1"),
                  std::string::npos)
            << what;
        // With no part involved, the text goes straight from the symbol to the message, without an
        // empty part in between.
        EXPECT_NE(what.find("symbol 'Two': 'frames' must be at least 1"), std::string::npos)
            << what;
        EXPECT_NE(what.find("symbol 'Fine', part 'c': unknown symbol 'Nowhere'"), std::string::npos)
            << what;
    }
}

// Covers two different failures: the folder itself is absent, or it exists but has no "symbols"
// folder inside.
TEST(SymbolLoadErrors, AFolderThatIsNoLibrary) {
    AssetDir dir;
    EXPECT_THROW(SymbolLibrary(dir.path() + "/nothing-here"), AssetError);
    // Removes only the subfolder, so the root is still there and the message has to be about
    // 'symbols'.
    std::filesystem::remove_all(std::filesystem::path(dir.path()) / "symbols");
    try {
        SymbolLibrary lib(dir.path());
        FAIL();
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("no 'symbols' folder"), std::string::npos) << e.what();
    }
}

// Here the data is valid and the load succeeds; the mistake is in the name that the calling code
// asks for, so the error comes from create().
TEST(SymbolLoadErrors, AnUnknownClassNameAtCreate) {
    AssetDir dir;
    dir.symbols(R"("HomeAsset": { "children": [] })");
    SymbolLibrary lib(dir.path());
    try {
        // One letter short of "HomeAsset", close enough for the suggestion checked below.
        lib.create("HomeAset");
        FAIL();
    } catch (const AssetError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("symbol 'HomeAset'"), std::string::npos) << what;
        EXPECT_NE(what.find("did you mean 'HomeAsset'"), std::string::npos) << what;
    }
    // info() also throws for an unknown name, so callers never get an empty description back.
    EXPECT_THROW(lib.info("Nope"), AssetError);
}
