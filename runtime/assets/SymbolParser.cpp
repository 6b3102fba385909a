/*
 * Turns palette and symbol JSON into SymbolDefinition values and gathers what is wrong with them
 * in one problem list. Control goes from a file's text to its symbols, then down through children
 * to drawings, text fields, images and keyframes, with a Context carrying the current position and
 * a Fields object reading each JSON object. A failed check throws, and the throw is caught at the
 * level of one symbol or one file, so the rest is still read. The palette has to be loaded before
 * the files that use its colour names, and the image caches are shared by every file one parser
 * reads.
 */
#include "runtime/assets/SymbolParser.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/display/SvgImage.h"
#include "runtime/util/Log.h"

namespace rt {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Thrown by Context::fail and caught inside loadPalette and parseText. It carries only the part
// path and the message, because the catcher knows the file and the symbol and adds them to the
// problem entry.
struct ParseFailure {
    std::string part;
    std::string message;
};

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string withoutPrefix(const nlohmann::json::exception& e) {
    std::string what = e.what();
    // The rfind with position 0 is a starts-with test, so a "] " inside a message without the
    // prefix cuts nothing. The 2 skips the bracket and the space after it.
    if (auto close = what.find("] ");
        what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        what = what.substr(close + 2);
    return what;
}

// The class name of the symbol that text which does not parse fails in: the last key read under
// "symbols" before the failure ("" when it fails outside any symbol).
std::string symbolAround(const std::string& text) {
    // Holds the chain of keys leading to the parser's position, indexed by depth. Keys of the
    // outermost object arrive with depth 1, so slot 0 stays empty, "symbols" lands in slot 1 and a
    // class name in slot 2.
    std::vector<std::string> keys;
    try {
        [[maybe_unused]] auto whole = nlohmann::json::parse(
            text, [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
                if (event == nlohmann::json::parse_event_t::key) {
                    // Drops the keys of deeper or finished objects before the new one is added.
                    // When a second class name arrives at depth 2, the list shrinks to two entries
                    // and the name takes slot 2 again.
                    keys.resize(static_cast<std::size_t>(depth));
                    keys.push_back(parsed.get<std::string>());
                }
                // Returning true keeps the value. The result is thrown away anyway, since this
                // second parse runs only to track keys up to the point of failure.
                return true;
            });
    } catch (const nlohmann::json::exception&) {}
    // Fewer than three entries means that no class name had been read, or that a later top-level
    // key replaced "symbols" and what was below it.
    return keys.size() >= 3 && keys[1] == "symbols" ? keys[2] : std::string();
}

// Levenshtein distance ignoring ASCII case, computed with a single row of the table. Inserting,
// removing or replacing a character costs 1, so two swapped letters cost 2: "aplha" is 2 away from
// "alpha".
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // diag keeps the value of the previous row at j - 1, which the single row has already
        // overwritten by the time column j needs it.
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            // On the right-hand side row[j] is still the previous row's value and row[j - 1]
            // already the new one, so the loop has to run from left to right.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

}  // namespace

// Returns a ready-made message tail, or an empty string, so that callers can append it without a
// test.
std::string SymbolParser::suggestion(std::string_view word,
                                     const std::vector<std::string>& candidates) {
    std::string best;
    // Starting at 3 with a strict comparison accepts distances 0 to 2 only. On a tie the earlier
    // candidate wins. "rotaton" finds "rotation" at distance 1, while a word three edits away gets
    // no hint.
    std::size_t bestDistance = 3;
    for (const auto& c : candidates) {
        std::size_t d = editDistance(word, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best.empty() ? std::string() : " (did you mean '" + best + "'?)";
}

namespace {

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

// An empty ease belongs to "hold", the one entry without a curve. parseKeys passes it on to the
// tracks as it is.
struct EaseName {
    const char* name;
    std::optional<Ease> ease;
};

// Built on first use and then shared. The order here is the order in which easeNames lists the
// names, and so the order shown in the message for an unknown ease.
const std::vector<EaseName>& easeTable() {
    static const std::vector<EaseName> table = {
        {"hold", std::nullopt},
        {"linear", Ease::linear()},
        {"quadIn", Ease::quadIn()},
        {"quadOut", Ease::quadOut()},
        {"quadInOut", Ease::quadInOut()},
        {"cubicIn", Ease::cubicIn()},
        {"cubicOut", Ease::cubicOut()},
        {"cubicInOut", Ease::cubicInOut()},
        {"quintIn", Ease::quintIn()},
        {"quintOut", Ease::quintOut()},
        {"quintInOut", Ease::quintInOut()},
        {"backIn", Ease::backIn()},
        {"backOut", Ease::backOut()},
        {"backInOut", Ease::backInOut()},
    };
    return table;
}

std::string quoted(const json& j) {
    std::string s = j.is_string() ? j.get<std::string>() : j.dump();
    // Keeps a large object or array from flooding a message: beyond 60 characters, 57 are kept and
    // three dots bring the text back to 60, before the quotes are added.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return "'" + s + "'";
}

}  // namespace

// Where the parser is at the moment. The parse methods push a segment on entering a part and pop
// it on success only; after a throw the path stays as it was, which lets parseText still ask for
// the part when the JSON library itself threw.
struct SymbolParser::Context {
    std::string file;
    std::string symbol;
    std::vector<std::string> path;

    // Index segments attach without a dot, others get one: "panel", "[2]", "shape[0]" becomes
    // "panel[2].shape[0]". Segments must not be empty, since front() is read, and the parse
    // methods push only non-empty ones.
    std::string part() const {
        std::string out;
        for (const auto& p : path) {
            if (!out.empty() && p.front() != '[') out += '.';
            out += p;
        }
        return out;
    }
    // Does not return, so the code after a failed check may rely on the condition it tested. The
    // part is captured here, before anything unwinds.
    [[noreturn]] void fail(std::string message) const {
        throw ParseFailure{part(), std::move(message)};
    }

    double number(const json& v, std::string_view what) const {
        if (!v.is_number()) fail(std::string(what) + " must be a number, not " + quoted(v));
        double d = v.get<double>();
        if (!std::isfinite(d)) fail(std::string(what) + " must be a finite number");
        return d;
    }
    int integer(const json& v, std::string_view what) const {
        double d = number(v, what);
        // The 1e9 limit keeps the cast below within the range of a 32-bit int. The test is on the
        // value and not on how it was written, so 12.0 passes as 12 while 12.5 fails.
        if (d != std::floor(d) || std::abs(d) > 1e9)
            fail(std::string(what) + " must be a whole number, not " + quoted(v));
        return static_cast<int>(d);
    }
    bool boolean(const json& v, std::string_view what) const {
        if (!v.is_boolean()) fail(std::string(what) + " must be true or false, not " + quoted(v));
        return v.get<bool>();
    }
    std::string string(const json& v, std::string_view what) const {
        if (!v.is_string()) fail(std::string(what) + " must be a string, not " + quoted(v));
        return v.get<std::string>();
    }
    // The array must have exactly count entries, so callers can index the result up to count - 1
    // without checking again.
    std::vector<double> numbers(const json& v, std::string_view what, std::size_t count) const {
        if (!v.is_array() || v.size() != count)
            fail(std::string(what) + " must be an array of " + std::to_string(count) +
                 " numbers, not " + quoted(v));
        std::vector<double> out;
        for (const auto& e : v) out.push_back(number(e, what));
        return out;
    }
};

// One JSON object whose fields are read by name; finish() reports the fields nobody asked for.
class SymbolParser::Fields {
public:
    // Keeps references to both arguments, so the context and the JSON value must outlive this
    // object. Anything but a JSON object is refused here, which lets the readers below look up
    // keys freely.
    Fields(const Context& cx, const json& j, std::string_view what) : _cx(cx), _j(j) {
        if (!j.is_object()) cx.fail(std::string(what) + " must be a JSON object, not " + quoted(j));
    }
    // Records the name even when the field is absent. That record is what finish() accepts and
    // what it draws suggestions from, so each permitted field has to be asked for before finish()
    // runs. An explicit null is returned as a value, not as absent.
    const json* get(const char* key) {
        _asked.emplace_back(key);
        auto it = _j.find(key);
        return it == _j.end() ? nullptr : &*it;
    }
    // Counts as asking too, so a field that was only tested for is not reported as unknown later.
    bool has(const char* key) {
        _asked.emplace_back(key);
        return _j.contains(key);
    }
    // The fallback is used only when the key is missing and is not checked. A key that is present
    // with the wrong type, null included, fails instead of falling back.
    double number(const char* key, double fallback) {
        const json* v = get(key);
        return v ? _cx.number(*v, std::string("'") + key + "'") : fallback;
    }
    // For fields where "not given" must stay distinct from every number, such as a display width
    // or a value in a keyframe.
    std::optional<double> optionalNumber(const char* key) {
        const json* v = get(key);
        if (!v) return std::nullopt;
        return _cx.number(*v, std::string("'") + key + "'");
    }
    bool boolean(const char* key, bool fallback) {
        const json* v = get(key);
        return v ? _cx.boolean(*v, std::string("'") + key + "'") : fallback;
    }
    std::optional<bool> optionalBoolean(const char* key) {
        const json* v = get(key);
        if (!v) return std::nullopt;
        return _cx.boolean(*v, std::string("'") + key + "'");
    }
    std::string string(const char* key, std::string fallback) {
        const json* v = get(key);
        return v ? _cx.string(*v, std::string("'") + key + "'") : fallback;
    }
    // Call it after the last get() or has() on the object. A field that is valid only in some
    // cases is asked for only in those cases, and so turns up here as unknown in the others.
    void finish() const {
        for (auto it = _j.begin(); it != _j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "note") continue;  // free text for whoever edits the file
            if (std::find(_asked.begin(), _asked.end(), key) == _asked.end())
                _cx.fail("unknown field '" + key + "'" + SymbolParser::suggestion(key, _asked));
        }
    }

private:
    const Context& _cx;
    const json& _j;
    std::vector<std::string> _asked;
};

SymbolParser::SymbolParser(std::string root) : _root(std::move(root)) {}
SymbolParser::~SymbolParser() = default;

// The names come from the table itself, so the list in a message cannot drift from what parseKeys
// accepts.
std::vector<std::string> SymbolParser::easeNames() {
    std::vector<std::string> out;
    for (const auto& e : easeTable()) out.emplace_back(e.name);
    return out;
}

// Gives 0xRRGGBB for "#" with 3 or 6 hex digits in either case, or for a palette name, and nullopt
// for anything else. Text starting with "#" never reaches the palette lookup.
std::optional<std::uint32_t> SymbolParser::colorOf(std::string_view text) const {
    if (!text.empty() && text.front() == '#') {
        std::string_view hex = text.substr(1);
        if (hex.size() != 6 && hex.size() != 3) return std::nullopt;
        std::uint32_t v = 0;
        for (char ch : hex) {
            int d;
            if (ch >= '0' && ch <= '9')
                d = ch - '0';
            else if (ch >= 'a' && ch <= 'f')
                d = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F')
                d = ch - 'A' + 10;
            else
                return std::nullopt;
            // Each digit shifts the value by four bits, so six digits fill at most 24 bits and
            // cannot overflow.
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        // The short form doubles each digit, and multiplying by 17 does that: 0xF becomes 0xFF.
        // "#f80" gives r 15, g 8, b 0, then 255, 136, 0, which is 0xFF8800.
        if (hex.size() == 3) {
            std::uint32_t r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, b = v & 0xF;
            v = (r * 17) << 16 | (g * 17) << 8 | (b * 17);
        }
        return v;
    }
    auto it = _palette.find(text);
    if (it != _palette.end()) return it->second;
    return std::nullopt;
}

// Fills the palette that colorOf reads, so names resolve only in files parsed afterwards. It does
// not throw for bad content: the first failure becomes one problem entry, and colours stored
// before it stay. A file without 'colors' is accepted and adds nothing.
void SymbolParser::loadPalette(const std::string& path) {
    Context cx{path, {}, {}};
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) cx.fail("cannot read the palette file");
        std::stringstream text;
        text << in.rdbuf();
        json j;
        try {
            j = json::parse(text.str());
        } catch (const json::exception& e) {
            cx.fail("not valid JSON: " + withoutPrefix(e));
        }
        Fields top(cx, j, "the palette file");
        const json* colors = top.get("colors");
        top.finish();
        if (!colors) return;
        if (!colors->is_object()) cx.fail("'colors' must be an object of name to #RRGGBB");
        for (auto it = colors->begin(); it != colors->end(); ++it) {
            std::string value = cx.string(*it, "colour '" + it.key() + "'");
            auto rgb = colorOf(value);
            // colorOf also accepts names that are already in the palette. The test for '#' refuses
            // such an alias, which would otherwise work or fail depending on the order in which
            // the keys are visited.
            if (!rgb || value.front() != '#')
                cx.fail("bad colour '" + value + "' for '" + it.key() + "' (use #RRGGBB)");
            _palette[it.key()] = *rgb;
        }
    } catch (const ParseFailure& f) {
        _problems.push_back({path, {}, f.part, f.message});
    }
}

void SymbolParser::parseFile(const std::string& path, std::vector<SymbolDefinition>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // An unreadable file is recorded as a problem like any other and adds no symbols, so the
        // caller can go on with the next file.
        _problems.push_back({path, {}, {}, "cannot read the file"});
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    parseText(text.str(), path, out);
}

// Appends the symbols that parse to out and a problem for each one that does not. Text that is not
// JSON, or a wrong top level, ends the whole file; a failure inside a symbol costs only that
// symbol.
void SymbolParser::parseText(const std::string& text, const std::string& path,
                             std::vector<SymbolDefinition>& out) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        // Syntax errors, and numbers beyond a double (1e400), which the library reports apart.
        _problems.push_back({path, symbolAround(text), {}, "not valid JSON: " + withoutPrefix(e)});
        return;
    }
    Context cx{path, {}, {}};
    const json* symbols = nullptr;
    try {
        Fields top(cx, j, "a symbol file");
        // This pointer looks into j, which therefore has to stay alive and unchanged until the
        // loop below is done.
        symbols = top.get("symbols");
        top.finish();
        if (!symbols) cx.fail("a symbol file needs a 'symbols' object");
        if (!symbols->is_object()) cx.fail("'symbols' must be an object of class name to symbol");
    } catch (const ParseFailure& f) {
        _problems.push_back({path, {}, f.part, f.message});
        return;
    }
    for (auto it = symbols->begin(); it != symbols->end(); ++it) {
        // A fresh context for each symbol, so path segments left behind by a failed one cannot
        // show up in the next one's messages.
        Context scx{path, it.key(), {}};
        try {
            out.push_back(parseSymbol(scx, it.key(), *it));
        } catch (const ParseFailure& f) {
            _problems.push_back({path, it.key(), f.part, f.message});
        } catch (const json::exception& e) {
            // The library's exception knows nothing of parts. The path was not popped on the way
            // out, so it still names the place being read.
            _problems.push_back({path, it.key(), scx.part(), withoutPrefix(e)});
        }
    }
}

// The order matters: 'frames' first, then 'labels', then 'stops' and the children, because each
// later step resolves frames against the count and the labels already stored in s.
SymbolDefinition SymbolParser::parseSymbol(Context& cx, const std::string& name, const json& j) {
    SymbolDefinition s;
    s.className = name;
    s.file = cx.file;
    if (name.empty()) cx.fail("a symbol needs a class name");
    Fields f(cx, j, "a symbol");

    // A generated symbol is complete with its generator name and parameters, so this branch
    // returns before any of the timeline or child fields are read.
    if (const json* gen = f.get("generator")) {
        s.generator = cx.string(*gen, "'generator'");
        if (s.generator.empty()) cx.fail("'generator' must name a generator");
        if (const json* params = f.get("params")) {
            if (!params->is_object()) cx.fail("'params' must be an object");
            s.params = *params;
        }
        // Runs before finish(), which would call these names unknown although they are valid in
        // other symbols. The loop gives the real reason instead.
        for (const char* other : {"frames", "labels", "stops", "autoplay", "motion", "children",
                                  "mouseEnabled", "mouseChildren"})
            if (j.contains(other))
                cx.fail(
                    std::string("a generated symbol takes only 'generator' and 'params', not '") +
                    other + "'");
        f.finish();
        return s;
    }
    f.get("params");  // named, so a stray one gets a clear message below
    if (j.contains("params")) cx.fail("'params' is only for generated symbols");

    // The presence of 'frames' makes a symbol a clip, even with a count of 1. The fields that need
    // a timeline test s.clip below.
    if (const json* frames = f.get("frames")) {
        s.clip = true;
        s.frames = cx.integer(*frames, "'frames'");
        if (s.frames < 1) cx.fail("'frames' must be at least 1");
    }
    if (const json* labels = f.get("labels")) {
        if (!s.clip) cx.fail("'labels' needs 'frames': only a clip has frame labels");
        if (!labels->is_object()) cx.fail("'labels' must be an object of label to frame number");
        for (auto it = labels->begin(); it != labels->end(); ++it) {
            int frame = cx.integer(*it, "label '" + it.key() + "'");
            if (it.key().empty()) cx.fail("a frame label cannot be empty");
            if (frame < 1 || frame > s.frames)
                cx.fail("label '" + it.key() + "' is on frame " + std::to_string(frame) +
                        ", outside 1.." + std::to_string(s.frames));
            s.labels.push_back({it.key(), frame});
        }
        // JSON objects are visited in key order, not in frame order: "hit" on 20 comes before
        // "idle" on 1. frameEnd looks for the first label after a frame and needs them ascending.
        // The stable sort keeps labels on the same frame in key order.
        std::stable_sort(
            s.labels.begin(), s.labels.end(),
            [](const FrameLabel& a, const FrameLabel& b) { return a.frame < b.frame; });
    }
    if (const json* stops = f.get("stops")) {
        if (!s.clip) cx.fail("'stops' needs 'frames'");
        if (!stops->is_array()) cx.fail("'stops' must be an array of frames or labels");
        // Labels are turned into frame numbers here, so s.stops holds plain numbers within
        // 1..frames.
        for (const auto& e : *stops) s.stops.push_back(frameStart(cx, e, s));
    }
    if (const json* autoplay = f.get("autoplay")) {
        if (!s.clip) cx.fail("'autoplay' needs 'frames'");
        s.autoplay = cx.boolean(*autoplay, "'autoplay'");
    }
    if (const json* motion = f.get("motion")) {
        if (!s.clip) cx.fail("'motion' needs 'frames'");
        const std::string value = cx.string(*motion, "'motion'");
        // "decorative" is accepted but assigns nothing, leaving the field's initial value in
        // place.
        if (value == "essential")
            s.motion = Motion::Essential;
        else if (value != "decorative")
            cx.fail("'motion' must be \"decorative\" or \"essential\", not \"" + value + "\"");
    }
    // Stays empty when the file says nothing, so an explicit false can be told from no setting.
    s.mouseEnabled = f.optionalBoolean("mouseEnabled");
    s.mouseChildren = f.optionalBoolean("mouseChildren");
    const json* children = f.get("children");
    // Comes before the children are parsed, so a misspelt field of the symbol itself is reported
    // ahead of any problem inside its children.
    f.finish();
    // A null timeline tells the children that they have no frames to refer to, and parseChild then
    // refuses 'span' and 'keys'.
    if (children) parseChildren(cx, *children, s.children, s.clip ? &s : nullptr);
    return s;
}

// Reads one list of siblings, for a symbol or for a container child. The checks on names and hit
// areas cover this list only, so the same name may occur again at another level.
void SymbolParser::parseChildren(Context& cx, const json& j, std::vector<ChildDefinition>& out,
                                 const SymbolDefinition* timeline) {
    if (!j.is_array()) cx.fail("'children' must be an array, bottom first");
    for (std::size_t i = 0; i < j.size(); ++i) out.push_back(parseChild(cx, j[i], i, timeline));
    // Instance names must tell siblings apart, or lookups by name would find the wrong one.
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t k = i + 1; k < out.size(); ++k)
            if (!out[i].name.empty() && out[i].name == out[k].name) {
                // Adds the repeated name so that the message points at that child. No pop is
                // needed, because fail throws.
                cx.path.push_back(out[k].name);
                cx.fail("two children are named '" + out[k].name + "'");
            }
    // Two hit children without names already fail above, since both are called "hit" by default.
    // This count catches those that were given different names.
    int hits = 0;
    for (const auto& c : out) hits += c.hit ? 1 : 0;
    if (hits > 1) cx.fail("more than one child is marked as the hit area");
}

// Pushes one path segment and pops it at the end, so the path is balanced on success. The parts
// that follow depend on each other: placement first, since a display size multiplies the scale,
// then the content, then the timeline fields.
ChildDefinition SymbolParser::parseChild(Context& cx, const json& j, std::size_t index,
                                         const SymbolDefinition* timeline) {
    ChildDefinition c;
    // The segment is taken from the raw JSON before any validation, so that even a failure on the
    // first field can name the child. A usable name wins, then "hit", then the index, such as
    // "[3]" for the fourth child.
    std::string segment = "[" + std::to_string(index) + "]";
    if (j.is_object() && j.contains("name") && j["name"].is_string() &&
        !j["name"].get<std::string>().empty())
        segment = j["name"].get<std::string>();
    else if (j.is_object() && j.contains("hit") && j["hit"] == true)
        segment = "hit";
    cx.path.push_back(segment);
    c.part = cx.part();

    Fields f(cx, j, "a child");
    c.hit = f.boolean("hit", false);
    // Uses the hit flag read just before: an unnamed hit area is called "hit", while any other
    // unnamed child keeps an empty name, which the duplicate check ignores.
    c.name = f.string("name", c.hit ? "hit" : "");
    if (c.name.find('.') != std::string::npos)
        cx.fail("instance name '" + c.name + "' cannot contain '.' (dots separate part paths)");
    c.x = f.number("x", 0);
    c.y = f.number("y", 0);
    // 'scale' is only the default for both axes: with scale 2 and scaleY 0.5 the result is 2 by
    // 0.5.
    double scale = f.number("scale", 1);
    c.scaleX = f.number("scaleX", scale);
    c.scaleY = f.number("scaleY", scale);
    c.rotation = f.number("rotation", 0);
    c.alpha = f.number("alpha", 1);
    if (c.alpha < 0 || c.alpha > 1) cx.fail("'alpha' must be between 0 and 1");
    // A hit area is only a region: hidden unless the file says otherwise.
    c.visible = f.boolean("visible", !c.hit);
    // A null tint counts as no tint and leaves colorTransform untouched.
    if (const json* tint = f.get("tint"))
        if (!tint->is_null()) c.colorTransform = parseTint(cx, *tint, "'tint'");
    c.mouseEnabled = f.optionalBoolean("mouseEnabled");
    c.mouseChildren = f.optionalBoolean("mouseChildren");
    c.layer = f.boolean("layer", false);

    // Content: one kind per child.
    static const char* const KINDS[] = {"shape", "svg", "bitmap", "text", "symbol", "children"};
    // Asking for all kinds, even after one was found, both finds conflicts and registers the names
    // with f. A child without any of them is allowed and leaves c.content at its initial value.
    std::vector<std::string> present;
    for (const char* k : KINDS)
        if (f.has(k)) present.emplace_back(k);
    if (present.size() > 1)
        cx.fail("a child has one kind of content, this one has " + joined(present));
    std::string kind = present.empty() ? "" : present.front();

    if (kind == "shape") {
        c.content = ChildDefinition::Content::Shape;
        parseShape(cx, *f.get("shape"), c.graphics);
    } else if (kind == "svg" || kind == "bitmap") {
        std::string rel = cx.string(*f.get(kind.c_str()), "'" + kind + "'");
        // Asked for in this branch only, so 'width' or 'height' on a shape, text or symbol ends as
        // an unknown field. The same holds for 'smoothing', 'frame' and 'play' in their own
        // branches.
        auto width = f.optionalNumber("width");
        auto height = f.optionalNumber("height");
        if ((width && *width <= 0) || (height && *height <= 0))
            cx.fail("'width' and 'height' must be above 0");
        double docW, docH;
        if (kind == "svg") {
            c.content = ChildDefinition::Content::Svg;
            parseSvg(cx, rel, c);
            // Valid only after parseSvg, which sets c.file and makes sure that the cache has an
            // entry under it.
            docW = _svgCache[c.file].width;
            docH = _svgCache[c.file].height;
        } else {
            c.content = ChildDefinition::Content::Bitmap;
            c.smoothing = f.boolean("smoothing", true);
            parseBitmap(cx, rel, c);
            docW = c.bitmap->width();
            docH = c.bitmap->height();
        }
        // A display size scales the content; one side alone keeps the proportions.
        if (width || height) {
            // Guards the divisions below. It matters only when a display size is asked for;
            // without one, content that has no size passes.
            if (docW <= 0 || docH <= 0) cx.fail("'" + rel + "' has no size to scale from");
            // For a 200 by 100 image, width 50 alone gives 0.25 on both axes, while width 50 with
            // height 50 gives 0.25 and 0.5. Height alone works the other way round, since fy then
            // repeats the factor computed from the height.
            double fx = width ? *width / docW : *height / docH;
            double fy = height ? *height / docH : fx;
            // Multiplies instead of assigning, so 'scale' still counts: a factor of 0.25 on a
            // scale of 2 leaves 0.5.
            c.scaleX *= fx;
            c.scaleY *= fy;
        }
    } else if (kind == "text") {
        c.content = ChildDefinition::Content::Text;
        parseTextField(cx, *f.get("text"), c.text);
    } else if (kind == "symbol") {
        c.content = ChildDefinition::Content::Symbol;
        c.symbol = cx.string(*f.get("symbol"), "'symbol'");
        if (c.symbol.empty()) cx.fail("'symbol' must name a symbol");
        // Checked for its type only and stored as JSON. A label or number here refers to the
        // timeline of the other symbol, which this parser does not look up.
        if (const json* frame = f.get("frame")) {
            if (!frame->is_string() && !frame->is_number_integer())
                cx.fail("'frame' must be a frame number or a label");
            c.frame = *frame;
        }
        c.play = f.boolean("play", false);
    } else if (kind == "children") {
        c.content = ChildDefinition::Content::Container;
    }
    // Both settings are false or true only if the file gave them, so this rejects 'mouseChildren'
    // even when it is set to false.
    if (c.mouseChildren && (kind == "shape" || kind == "svg" || kind == "bitmap" || kind == "text"))
        cx.fail("'mouseChildren' is only for containers and symbols; a " + kind +
                " has no children");

    if (timeline) {
        // Without 'span' the child covers the whole timeline, from frame 1 to the last, both
        // included.
        c.firstFrame = 1;
        c.lastFrame = timeline->frames;
        if (const json* span = f.get("span")) {
            if (span->is_array()) {
                if (span->size() != 2) cx.fail("'span' must be a frame, a label or [first, last]");
                c.firstFrame = frameStart(cx, (*span)[0], *timeline);
                c.lastFrame = frameEnd(cx, (*span)[1], *timeline);
            } else {
                // A single value is used for both ends. With 30 frames and the labels "idle" on 1
                // and "hit" on 20, "idle" covers 1 to 19, while the number 5 covers frame 5 alone.
                c.firstFrame = frameStart(cx, *span, *timeline);
                c.lastFrame = frameEnd(cx, *span, *timeline);
            }
            if (c.lastFrame < c.firstFrame)
                cx.fail("'span' ends (frame " + std::to_string(c.lastFrame) +
                        ") before it starts (frame " + std::to_string(c.firstFrame) + ")");
        }
        if (const json* keys = f.get("keys")) {
            auto tracks = std::make_shared<ChildTracks>();
            parseKeys(cx, *keys, *timeline, *tracks);
            // An empty 'keys' array yields no tracks, and c.tracks then stays unset just as if the
            // field were missing.
            if (!tracks->empty()) c.tracks = std::move(tracks);
        }
    } else {
        // Tested on the raw JSON before finish(), so the message explains where the field belongs
        // instead of calling it unknown.
        for (const char* onlyInClip : {"span", "keys"})
            if (j.contains(onlyInClip))
                cx.fail(std::string("'") + onlyInClip +
                        "' is only for direct children of a symbol with 'frames'");
    }
    const json* children = kind == "children" ? f.get("children") : nullptr;
    f.finish();
    // Passes no timeline on, so only the direct children of a clip can have spans and keys. The
    // path still holds this child's segment, which puts nested parts below it.
    if (children) parseChildren(cx, *children, c.children, nullptr);
    cx.path.pop_back();
    return c;
}

// All drawings of a child go into the same Graphics, in array order. An empty array is refused.
void SymbolParser::parseShape(Context& cx, const json& j, Graphics& g) {
    const json* list = &j;
    json single;
    if (j.is_object()) {  // one drawing needs no array around it
        // The wrapped copy lives in single, declared outside this block, because list points to it
        // until the loop ends.
        single = json::array({j});
        list = &single;
    }
    if (!list->is_array() || list->empty())
        cx.fail("'shape' must be a drawing or an array of drawings");
    for (std::size_t i = 0; i < list->size(); ++i) {
        cx.path.push_back("shape[" + std::to_string(i) + "]");
        parseDrawing(cx, (*list)[i], g);
        cx.path.pop_back();
    }
}

// Works in two phases: everything is read and checked first, and g is touched only afterwards. A
// drawing that fails therefore adds nothing to g.
void SymbolParser::parseDrawing(Context& cx, const json& j, Graphics& g) {
    Fields f(cx, j, "a drawing");
    static const char* const PRIMITIVES[] = {"rect", "circle",  "ellipse",
                                             "line", "polygon", "path"};
    std::vector<std::string> present;
    for (const char* p : PRIMITIVES)
        if (f.has(p)) present.emplace_back(p);
    if (present.size() != 1)
        cx.fail(present.empty()
                    ? "a drawing needs one of rect, circle, ellipse, line, polygon, path"
                    : "a drawing has one primitive, this one has " + joined(present));
    const std::string kind = present.front();
    // Safe to dereference, because has() has just found this key.
    const json& geometry = *f.get(kind.c_str());

    bool fill = false;
    Gradient gradient;
    bool isGradient = false;
    std::uint32_t fillColor = 0;
    double fillAlpha = f.number("fillAlpha", 1);
    if (const json* fv = f.get("fill")) {
        fill = true;
        if (fv->is_object()) {
            isGradient = true;
            Fields gf(cx, *fv, "a gradient");
            // 'linear' is tried first. If 'radial' stands beside it, that key is never asked for
            // and gf.finish() reports it, as it does for a 'focal' in a linear gradient.
            if (const json* lin = gf.get("linear")) {
                auto v = cx.numbers(*lin, "'linear'", 4);
                gradient.type = GradientType::Linear;
                gradient.x0 = v[0];
                gradient.y0 = v[1];
                gradient.x1 = v[2];
                gradient.y1 = v[3];
            } else if (const json* rad = gf.get("radial")) {
                auto v = cx.numbers(*rad, "'radial'", 3);
                gradient.type = GradientType::Radial;
                // Both points start at the centre. A 'focal' entry then moves only x1 and y1, so
                // without one the gradient is concentric.
                gradient.x0 = gradient.x1 = v[0];
                gradient.y0 = gradient.y1 = v[1];
                gradient.r1 = v[2];
                if (v[2] <= 0) cx.fail("a radial gradient needs a radius above 0");
                if (const json* focal = gf.get("focal")) {
                    auto fp = cx.numbers(*focal, "'focal'", 2);
                    gradient.x1 = fp[0];
                    gradient.y1 = fp[1];
                }
            } else {
                cx.fail("a gradient needs 'linear': [x0, y0, x1, y1] or 'radial': [cx, cy, r]");
            }
            const json* stops = gf.get("stops");
            gf.finish();
            if (!stops || !stops->is_array() || stops->size() < 2)
                cx.fail(
                    "a gradient needs 'stops' with at least two [ratio, colour, alpha] entries");
            // Starts below the lowest valid ratio so that a first stop at 0 passes. Equal
            // neighbours are accepted, which allows a sharp edge: 0, 0.5, 0.5, 1 is valid, while
            // 0.5 followed by 0.2 fails.
            double last = -1;
            for (const auto& s : *stops) {
                if (!s.is_array() || s.size() < 2 || s.size() > 3)
                    cx.fail("a gradient stop is [ratio, colour] or [ratio, colour, alpha], not " +
                            quoted(s));
                GradientStop stop;
                stop.ratio = cx.number(s[0], "a stop's ratio");
                if (stop.ratio < 0 || stop.ratio > 1 || stop.ratio < last)
                    cx.fail("gradient stop ratios must rise from 0 to 1");
                last = stop.ratio;
                stop.color = parseColor(cx, s[1], "a gradient stop");
                stop.alpha = s.size() == 3 ? cx.number(s[2], "a stop's alpha") : 1.0;
                gradient.stops.push_back(stop);
            }
        } else {
            fillColor = parseColor(cx, *fv, "'fill'");
        }
    }
    // An optional and not a plain colour, since 0 is black and could not also mean that there is
    // no stroke.
    std::optional<std::uint32_t> stroke;
    if (const json* sv = f.get("stroke")) stroke = parseColor(cx, *sv, "'stroke'");
    double strokeWidth = f.number("strokeWidth", 2);
    double strokeAlpha = f.number("strokeAlpha", 1);
    std::string capName = f.string("cap", "round");
    std::string joinName = f.string("join", "round");
    LineCap cap = LineCap::Round;
    LineJoin join = LineJoin::Round;
    if (capName == "butt")
        cap = LineCap::Butt;
    else if (capName == "square")
        cap = LineCap::Square;
    else if (capName != "round")
        cx.fail("unknown cap '" + capName + "' (round, butt, square)");
    if (joinName == "miter")
        join = LineJoin::Miter;
    else if (joinName == "bevel")
        join = LineJoin::Bevel;
    else if (joinName != "round")
        cx.fail("unknown join '" + joinName + "' (round, miter, bevel)");
    // Only a rect asks for 'radius', so on any other primitive finish() reports it as unknown.
    double radius = kind == "rect" ? f.number("radius", 0) : 0;
    if (!fill && !stroke) cx.fail("a drawing needs a 'fill' or a 'stroke'");
    if (kind == "line" && fill) cx.fail("a line is only stroked; use 'polygon' for a filled shape");
    if (fillAlpha < 0 || fillAlpha > 1 || strokeAlpha < 0 || strokeAlpha > 1)
        cx.fail("'fillAlpha' and 'strokeAlpha' must be between 0 and 1");
    if (strokeWidth <= 0) cx.fail("'strokeWidth' must be above 0");
    f.finish();

    // Check the geometry before anything is drawn.
    std::vector<double> v;
    // Set for the "path" primitive only, where v stays empty. The other kinds fill v and leave
    // this string empty.
    std::string pathData;
    if (kind == "rect") {
        v = cx.numbers(geometry, "'rect'", 4);
        if (v[2] < 0 || v[3] < 0) cx.fail("a rect's width and height cannot be negative");
        if (radius < 0) cx.fail("'radius' cannot be negative");
    } else if (kind == "circle") {
        v = cx.numbers(geometry, "'circle' [cx, cy, r]", 3);
        if (v[2] < 0) cx.fail("a circle's radius cannot be negative");
    } else if (kind == "ellipse") {
        v = cx.numbers(geometry, "'ellipse' [cx, cy, rx, ry]", 4);
        if (v[2] < 0 || v[3] < 0) cx.fail("an ellipse's radii cannot be negative");
    } else if (kind == "line" || kind == "polygon") {
        // Four numbers are two points, and an odd count would leave an x without its y. A polygon
        // is held to the same minimum as a line.
        if (!geometry.is_array() || geometry.size() < 4 || geometry.size() % 2 != 0)
            cx.fail("'" + kind + "' must be an array of x, y pairs, at least two points");
        for (const auto& e : geometry) v.push_back(cx.number(e, "a point"));
    } else {
        pathData = cx.string(geometry, "'path'");
        // Draws into a scratch Graphics, because path text can be judged only by running it. Data
        // that fails, or that draws nothing, never reaches g.
        Graphics probe;
        if (!probe.drawPathData(pathData) || probe.empty())
            cx.fail("bad path data " + quoted(geometry));
    }

    // The line style is set either way. g is shared by all drawings of the shape, so without
    // noLine() a drawing that has only a fill would take over the stroke of the one before.
    if (stroke)
        g.lineStyle(strokeWidth, *stroke, strokeAlpha, cap, join);
    else
        g.noLine();
    if (fill) {
        // A gradient has an alpha in each stop, so fillAlpha goes to the plain fill only.
        if (isGradient)
            g.beginGradientFill(gradient);
        else
            g.beginFill(fillColor, fillAlpha);
    }
    if (kind == "rect") {
        // drawRoundRect takes the full width and height of the corner ellipse, hence twice the
        // radius: 'radius' 8 is passed as 16 and 16.
        if (radius > 0)
            g.drawRoundRect(v[0], v[1], v[2], v[3], 2 * radius, 2 * radius);
        else
            g.drawRect(v[0], v[1], v[2], v[3]);
    } else if (kind == "circle") {
        g.drawCircle(v[0], v[1], v[2]);
    } else if (kind == "ellipse") {
        // The file gives the centre and the radii, the call wants the bounding box. [50, 40, 20,
        // 10] becomes x 30, y 30, width 40, height 20.
        g.drawEllipse(v[0] - v[2], v[1] - v[3], 2 * v[2], 2 * v[3]);
    } else if (kind == "line" || kind == "polygon") {
        g.moveTo(v[0], v[1]);
        // Starts at the second pair, as the first went to moveTo. Six values give one moveTo and
        // two lineTo calls.
        for (std::size_t i = 2; i + 1 < v.size(); i += 2) g.lineTo(v[i], v[i + 1]);
        if (kind == "polygon") g.closePath();
    } else {
        g.drawPathData(pathData);
    }
    if (fill) g.endFill();
}

// Fills t in place, with a default for most missing fields. Colour, weight and box have none here:
// without their fields, t keeps what it was initialised with.
void SymbolParser::parseTextField(Context& cx, const json& j, TextDefinition& t) {
    Fields f(cx, j, "'text'");
    t.value = f.string("value", "");
    t.format.fontFamily = f.string("font", "Roboto");
    if (t.format.fontFamily.empty()) cx.fail("'font' cannot be empty");
    t.format.fontSize = f.number("size", 30);
    if (t.format.fontSize <= 0) cx.fail("'size' must be above 0");
    if (const json* color = f.get("color")) t.format.color = parseColor(cx, *color, "'color'");
    if (const json* weight = f.get("weight")) {
        // "regular" and "normal" are two spellings of the same weight, so the message below lists
        // only one of them.
        static const std::pair<const char*, FontWeight> WEIGHTS[] = {
            {"thin", FontWeight::Thin},      {"light", FontWeight::Light},
            {"regular", FontWeight::Normal}, {"normal", FontWeight::Normal},
            {"medium", FontWeight::Medium},  {"bold", FontWeight::Bold}};
        bool found = false;
        if (weight->is_string()) {
            for (const auto& [name, w] : WEIGHTS)
                if (weight->get<std::string>() == name) {
                    t.format.weight = w;
                    found = true;
                }
        } else if (weight->is_number_integer()) {
            // A number must equal one of the enum values in the table. It is not rounded to a
            // neighbour, so 450 is refused.
            int n = weight->get<int>();
            for (const auto& [name, w] : WEIGHTS)
                if (n == static_cast<int>(w)) {
                    t.format.weight = w;
                    found = true;
                }
        }
        if (!found)
            cx.fail("unknown weight " + quoted(*weight) +
                    " (thin, light, regular, medium, bold or 100, 300, 400, 500, 700)");
    }
    t.format.posture = f.boolean("italic", false) ? FontPosture::Italic : FontPosture::Normal;
    std::string align = f.string("align", "left");
    if (align == "left")
        t.format.align = TextAlign::Left;
    else if (align == "center")
        t.format.align = TextAlign::Center;
    else if (align == "right")
        t.format.align = TextAlign::Right;
    else if (align == "justify")
        t.format.align = TextAlign::Justify;
    else
        cx.fail("unknown align '" + align + "' (left, center, right, justify)");
    t.format.leading = f.number("leading", 0);
    t.format.letterSpacing = f.number("letterSpacing", 0);
    if (const json* box = f.get("box")) {
        auto v = cx.numbers(*box, "'box' [width, height]", 2);
        if (v[0] <= 0 || v[1] <= 0) cx.fail("a text box's width and height must be above 0");
        t.boxWidth = v[0];
        t.boxHeight = v[1];
    }
    t.multiline = f.boolean("multiline", false);
    t.wordWrap = f.boolean("wrap", false);
    std::string autoSize = f.string("autoSize", "none");
    if (autoSize == "none")
        t.autoSize = AutoSize::None;
    else if (autoSize == "left")
        t.autoSize = AutoSize::Left;
    else if (autoSize == "center")
        t.autoSize = AutoSize::Center;
    else if (autoSize == "right")
        t.autoSize = AutoSize::Right;
    else
        cx.fail("unknown autoSize '" + autoSize + "' (none, left, center, right)");
    f.finish();
}

// Turns a path from a symbol file into one below the library folder, or fails. The returned text
// is also the key of the image caches.
std::string SymbolParser::resolveFile(Context& cx, const std::string& relative) {
    fs::path rel(relative);
    bool escapes = rel.empty() || rel.is_absolute();
    // Looks at whole path components, so a file called "a..b.svg" passes while "icons/../a.svg" is
    // refused, even though it would end inside the folder.
    for (const auto& piece : rel)
        if (piece == "..") escapes = true;
    if (escapes)
        cx.fail("bad file path '" + relative +
                "': paths are relative to the library folder and stay inside it");
    fs::path full = fs::path(_root) / rel;
    std::error_code ec;
    // The overload with an error code does not throw, so a path that cannot be examined is
    // reported as not found, with the part's name in the message.
    if (!fs::is_regular_file(full, ec)) cx.fail("file '" + relative + "' not found in " + _root);
    return full.string();
}

void SymbolParser::parseSvg(Context& cx, const std::string& path, ChildDefinition& c) {
    c.file = resolveFile(cx, path);
    // A file used by several children is read and checked once, and they all share the same text.
    if (_svgCache.count(c.file)) {
        c.svg = _svgCache[c.file].text;
        return;
    }
    std::ifstream in(c.file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto data = std::make_shared<const std::string>(text.str());
    // Parsed here to prove that the file is usable and to learn its document size, which
    // parseChild needs for 'width' and 'height'. Only the text and the size are kept.
    auto probe = SvgImage::fromData(*data);
    if (!probe || !probe->loaded()) cx.fail("cannot read SVG file '" + path + "'");
    // Written after the check, so a file that fails leaves no entry and fails again at its next
    // use.
    _svgCache[c.file] = {data, probe->documentWidth(), probe->documentHeight()};
    c.svg = data;
}

void SymbolParser::parseBitmap(Context& cx, const std::string& path, ChildDefinition& c) {
    c.file = resolveFile(cx, path);
    // The lookup inserts an empty entry when the file is new, and the reference lets the next line
    // fill it in place.
    auto& cached = _bitmapCache[c.file];
    if (!cached) cached = BitmapData::loadPng(c.file);
    if (!cached) {
        // Removes the empty entry made by the lookup, so the cache holds loaded bitmaps only. This
        // ends the life of the reference cached, which is not used again because fail throws.
        _bitmapCache.erase(c.file);
        cx.fail("cannot read PNG file '" + path + "'");
    }
    c.bitmap = cached;
}

// Spreads each keyframe over one track per property. A property that a keyframe does not mention
// gets no key on that frame. Keyframes may stand in any order in the file, as frames are compared
// with all earlier ones.
void SymbolParser::parseKeys(Context& cx, const json& j, const SymbolDefinition& timeline,
                             ChildTracks& tracks) {
    if (!j.is_array()) cx.fail("'keys' must be an array of keyframes");
    std::vector<int> seen;
    for (std::size_t i = 0; i < j.size(); ++i) {
        cx.path.push_back("keys[" + std::to_string(i) + "]");
        Fields f(cx, j[i], "a keyframe");
        const json* frameValue = f.get("frame");
        if (!frameValue) cx.fail("a keyframe needs a 'frame' (a number or a label)");
        int frame = frameStart(cx, *frameValue, timeline);
        // Compares resolved numbers, so a label and the number of its frame clash as well: "hit"
        // and 20, when "hit" is on frame 20.
        if (std::find(seen.begin(), seen.end(), frame) != seen.end())
            cx.fail("two keyframes on frame " + std::to_string(frame));
        seen.push_back(frame);

        // One ease per keyframe, passed to every track it sets except 'visible'. Linear is the
        // default, and "hold" clears the optional.
        std::optional<Ease> ease = Ease::linear();
        if (const json* e = f.get("ease")) {
            std::string name = cx.string(*e, "'ease'");
            bool found = false;
            for (const auto& entry : easeTable())
                if (name == entry.name) {
                    ease = entry.ease;
                    found = true;
                }
            if (!found)
                cx.fail("unknown ease '" + name + "'" + suggestion(name, easeNames()) +
                        " (one of " + joined(easeNames()) + ")");
        }
        bool any = false;
        // Reads one numeric field and adds it to its track. The field is asked for even when it is
        // missing, which is what lets f.finish() accept the name.
        auto number = [&](const char* key, KeyframeTrack<double>& track) {
            if (auto v = f.optionalNumber(key)) {
                track.add(frame, *v, ease);
                any = true;
            }
        };
        number("x", tracks.x);
        number("y", tracks.y);
        if (auto s = f.optionalNumber("scale")) {
            tracks.scaleX.add(frame, *s, ease);
            tracks.scaleY.add(frame, *s, ease);
            any = true;
        }
        number("scaleX", tracks.scaleX);
        number("scaleY", tracks.scaleY);
        number("rotation", tracks.rotation);
        // Does not use the helper above, because the range has to be checked before the value
        // enters the track.
        if (auto a = f.optionalNumber("alpha")) {
            if (*a < 0 || *a > 1) cx.fail("'alpha' must be between 0 and 1");
            tracks.alpha.add(frame, *a, ease);
            any = true;
        }
        if (auto v = f.optionalBoolean("visible")) {
            // Takes no ease whatever the keyframe says, since there is nothing between true and
            // false.
            tracks.visible.add(frame, *v, std::nullopt);
            any = true;
        }
        // Null means something here, unlike in a child's own 'tint': it adds a key with a default
        // ColorTransform, while a missing field adds no key at all.
        if (const json* tint = f.get("tint")) {
            tracks.tint.add(
                frame, tint->is_null() ? ColorTransform{} : parseTint(cx, *tint, "'tint'"), ease);
            any = true;
        }
        f.finish();
        // A frame and an ease alone do not count. Running after finish(), this lets a misspelt
        // property be reported by name and not as an empty keyframe.
        if (!any) cx.fail("a keyframe that sets nothing");
        cx.path.pop_back();
    }
}

// Accepts a plain colour, which tints at full strength, or an object with 'color' and an 'amount'
// from 0 to 1 that defaults to 1.
ColorTransform SymbolParser::parseTint(Context& cx, const json& j, std::string_view what) {
    if (j.is_object()) {
        Fields f(cx, j, what);
        const json* color = f.get("color");
        if (!color) cx.fail(std::string(what) + " needs a 'color'");
        std::uint32_t rgb = parseColor(cx, *color, what);
        double amount = f.number("amount", 1);
        if (amount < 0 || amount > 1) cx.fail("a tint's 'amount' must be between 0 and 1");
        f.finish();
        return ColorTransform::tint(rgb, amount);
    }
    return ColorTransform::tint(parseColor(cx, j, what), 1);
}

// Returns the colour or fails; there is no fallback colour. Only strings are accepted, so a colour
// written as a JSON number ends in the message below.
std::uint32_t SymbolParser::parseColor(Context& cx, const json& j, std::string_view what) {
    if (j.is_string()) {
        if (auto rgb = colorOf(j.get<std::string>())) return *rgb;
    }
    std::vector<std::string> names;
    for (const auto& [name, rgb] : _palette) names.push_back(name);
    std::string hint = names.empty() ? "use #RRGGBB" : "use #RRGGBB or one of " + joined(names);
    // Suggests palette names only, and only for a string, as there is nothing to compare for other
    // types.
    std::string near = j.is_string() ? suggestion(j.get<std::string>(), names) : "";
    cx.fail("bad colour " + quoted(j) + " for " + std::string(what) + near + " (" + hint + ")");
}

// Resolves a frame number or a label to a number within 1..timeline.frames. It reads the frame
// count and the labels, so both must be set before it is called.
int SymbolParser::frameStart(Context& cx, const json& j, const SymbolDefinition& timeline) {
    // A string is always taken as a label, so "5" looks for a label of that name and does not mean
    // frame 5.
    if (j.is_string()) {
        std::string label = j.get<std::string>();
        for (const auto& l : timeline.labels)
            if (l.name == label) return l.frame;
        std::vector<std::string> names;
        for (const auto& l : timeline.labels) names.push_back(l.name);
        cx.fail(
            "unknown frame label '" + label + "'" + suggestion(label, names) +
            (names.empty() ? " (the symbol has no labels)" : " (labels: " + joined(names) + ")"));
    }
    int frame = cx.integer(j, "a frame");
    if (frame < 1 || frame > timeline.frames)
        cx.fail("frame " + std::to_string(frame) + " is outside 1.." +
                std::to_string(timeline.frames));
    return frame;
}

// The last frame that a value covers, for the end of a span. A number covers itself, a label runs
// on until the next one begins.
int SymbolParser::frameEnd(Context& cx, const json& j, const SymbolDefinition& timeline) {
    int start = frameStart(cx, j, timeline);
    // The number was already checked by frameStart, so it is returned as it is.
    if (!j.is_string()) return start;
    // A label stands for its frames: up to the next label's frame, or the end.
    for (const auto& l : timeline.labels)
        if (l.frame > start) return l.frame - 1;
    // Reached when no label lies beyond start. Labels on the same frame do not end each other,
    // because the comparison above is strict: with two labels on 10 and 30 frames, both run to 30.
    return timeline.frames;
}

}  // namespace rt
