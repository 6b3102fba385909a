/*
 * Loads a folder of symbol files once, checks them together and then builds a fresh display tree
 * for every request. The constructor parses the files into definitions, resolve checks the
 * references between them, and an AssetError carrying the whole list ends construction if anything
 * was wrong. After that create and createClip look up a definition and hand it to build, which
 * calls itself for nested symbols or calls a registered generator. For clips, build leaves behind
 * a frame builder that puts children on and off the timeline and applies their keyframes through
 * showFrame.
 */
#include "runtime/assets/SymbolLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <variant>

#include "runtime/assets/SymbolDefinition.h"
#include "runtime/assets/SymbolParser.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Shape.h"
#include "runtime/display/SvgImage.h"
#include "runtime/display/TextField.h"
#include "runtime/util/Log.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

// Joins several lambdas into one object that has all their call operators, so std::visit can pick
// the one that matches the command.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets the braces in replay deduce the lambda types, which cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Shapes are drawn once at load; each copy gets the same commands.
void replay(const Graphics& from, Graphics& to) {
    for (const auto& command : from.commands()) {
        // There is one lambda per command type and no catch-all, so a new type in the variant
        // stops the build here until it gets a branch of its own.
        std::visit(Overloaded{
                       [&](const Graphics::MoveTo& c) { to.moveTo(c.x, c.y); },
                       [&](const Graphics::LineTo& c) { to.lineTo(c.x, c.y); },
                       [&](const Graphics::CurveTo& c) { to.curveTo(c.cx, c.cy, c.x, c.y); },
                       [&](const Graphics::CubicTo& c) {
                           to.cubicCurveTo(c.c1x, c.c1y, c.c2x, c.c2y, c.x, c.y);
                       },
                       [&](const Graphics::Rectangle& c) { to.drawRect(c.x, c.y, c.w, c.h); },
                       [&](const Graphics::RoundRect& c) {
                           to.drawRoundRect(c.x, c.y, c.w, c.h, c.ellipseW, c.ellipseH);
                       },
                       [&](const Graphics::Circle& c) { to.drawCircle(c.x, c.y, c.r); },
                       [&](const Graphics::Ellipse& c) { to.drawEllipse(c.x, c.y, c.w, c.h); },
                       [&](const Graphics::Fill& c) { to.beginFill(c.color, c.alpha); },
                       [&](const Graphics::GradientFill& c) { to.beginGradientFill(c.gradient); },
                       [&](const Graphics::EndFill&) { to.endFill(); },
                       [&](const Graphics::LineStyle& c) {
                           // A negative thickness stands for "no line" in the recorded commands,
                           // while zero is still passed on as a real line style.
                           if (c.thickness >= 0)
                               to.lineStyle(c.thickness, c.color, c.alpha, c.cap, c.join);
                           else
                               to.noLine();
                       },
                       [&](const Graphics::ClosePath&) { to.closePath(); },
                   },
                   command);
    }
}

// A timeline child: on the clip for frames first..last, its keyframed properties set per frame.
struct TimelineEntry {
    // Keeps the child alive while it is off the clip and has no parent to hold it.
    DisplayObjectPtr item;
    int first, last;
    std::shared_ptr<const ChildTracks> tracks;
    bool detached = true;  // taken off (or never put on) the clip by the timeline itself
};

// valueAt must not be called on an empty track, hence the test before each one. A property without
// keys keeps the value set when the child was built. With x keys of 0 on frame 1 and 100 on frame
// 11, frame 6 gives t = 0.5, and x becomes 50 if the first key's curve returns 0.5 there.
void applyTracks(DisplayObject& item, const ChildTracks& t, int frame) {
    if (!t.x.empty()) item.setX(t.x.valueAt(frame));
    if (!t.y.empty()) item.setY(t.y.valueAt(frame));
    if (!t.scaleX.empty()) item.setScaleX(t.scaleX.valueAt(frame));
    if (!t.scaleY.empty()) item.setScaleY(t.scaleY.valueAt(frame));
    if (!t.rotation.empty()) item.setRotation(t.rotation.valueAt(frame));
    if (!t.alpha.empty()) item.setAlpha(t.alpha.valueAt(frame));
    if (!t.visible.empty()) item.setVisible(t.visible.valueAt(frame));
    if (!t.tint.empty()) item.setColorTransform(t.tint.valueAt(frame));
}

// Presence is handled here rather than with Clip::addFrameChild so that a child keeps its place
// among all the symbol's children, and so that a part the app moved elsewhere (a control wraps
// it, a screen removes it) is left where the app put it.
void showFrame(Clip& clip, int frame, std::vector<TimelineEntry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TimelineEntry& e = entries[i];
        bool present = frame >= e.first && frame <= e.last;
        DisplayContainer* parent = e.item->parent();
        // A child without a parent is put back only if the timeline took it off. One that the app
        // removed still has detached at false, so it stays away even when its frames come round
        // again.
        if (present && !parent && e.detached) {
            int index = 0;
            // Looks backwards for the nearest earlier sibling that is on the clip and inserts just
            // after it, or at 0 if there is none. With A, B and C in order and only A and C
            // showing, a returning B finds A at index 0 and goes in at 1, between the two.
            for (std::size_t k = i; k-- > 0;) {
                if (entries[k].item->parent() == &clip) {
                    index = clip.getChildIndex(entries[k].item.get()) + 1;
                    break;
                }
            }
            clip.addChildAt(e.item, index);
            e.detached = false;
        } else if (!present && parent == &clip) {
            clip.removeChild(e.item.get());
            e.detached = true;
        }
        // The parent is asked for again because the branch above may just have added the child,
        // which leaves the local variable out of date. A child that sits under another parent
        // keeps the properties it was given there.
        if (e.tracks && present && e.item->parent() == &clip)
            applyTracks(*e.item, *e.tracks, frame);
    }
}

}  // namespace

// A non-empty environment variable is the sole candidate and shuts out the folders near the
// executable. Otherwise there are two: for /opt/x/bin/app, a folder under /opt/x/share comes first
// and /opt/x/bin/assets second. The list is empty when the link to the executable cannot be read.
std::vector<std::string> SymbolLibrary::searchedRoots() {
    const char* env = std::getenv("FRETTLE_ASSETS");
    if (env && *env) return {env};
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    fs::path dir = exe.parent_path();
    return {(dir.parent_path() / "share" / "frettle").lexically_normal().string(),
            (dir / "assets").string()};
}

// The first candidate that holds a symbols folder wins; a folder without one is passed over.
// whyNot is optional and is written only on failure, so on success the caller's string keeps its
// old content.
std::optional<std::string> SymbolLibrary::findRoot(std::string* whyNot) {
    auto roots = searchedRoots();
    std::error_code ec;
    for (const auto& root : roots)
        if (fs::is_directory(fs::path(root) / "symbols", ec)) return root;
    if (whyNot) {
        std::string looked;
        for (const auto& root : roots) looked += (looked.empty() ? "" : ", ") + root;
        const char* env = std::getenv("FRETTLE_ASSETS");
        *whyNot = env && *env ? "FRETTLE_ASSETS names " + looked + ", which has no symbols folder"
                  : roots.empty() ? std::string("the running executable's folder is unknown")
                                  : "no asset folder with symbols in " + looked +
                                        " (FRETTLE_ASSETS may name one)";
    }
    return std::nullopt;
}

// Falls back to the first candidate even though it has no symbols folder, so that the
// constructor's error can name a concrete path. The result is empty only when there are no
// candidates at all.
std::string SymbolLibrary::defaultRoot() {
    if (auto root = findRoot()) return *root;
    auto roots = searchedRoots();
    return roots.empty() ? std::string() : roots.front();
}

// An empty root means "look for one". A missing root folder ends loading at once, since nothing
// else could be checked; later problems are gathered and thrown together at the end.
SymbolLibrary::SymbolLibrary(std::string root, const SymbolGenerators& generators)
    : _root(root.empty() ? defaultRoot() : std::move(root)), _generators(generators) {
    auto started = std::chrono::steady_clock::now();
    std::vector<AssetProblem> problems;
    std::error_code ec;
    if (!fs::is_directory(_root, ec)) {
        AssetProblem p{_root, {}, {}, "the symbol library folder does not exist"};
        // Into the debug log only: the error thrown carries it to whoever reports it.
        log::debug("assets: {}", p.text());
        throw AssetError(p);
    }

    // The palette is optional, and it is loaded before any symbol file is parsed. Its problems end
    // up in the parser's list along with those of the files.
    SymbolParser parser(_root);
    fs::path palette = fs::path(_root) / "palette.json";
    if (fs::exists(palette, ec)) parser.loadPalette(palette.string());

    std::vector<std::string> files;
    fs::path dir = fs::path(_root) / "symbols";
    if (fs::is_directory(dir, ec)) {
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
             it.increment(ec)) {
            if (it->is_regular_file(ec) && it->path().extension() == ".json")
                files.push_back(it->path().string());
        }
        // Directory iteration has no defined order. Sorting makes the order of the problems, and
        // which of two equal class names counts as the first, the same on every run.
        std::sort(files.begin(), files.end());
    } else {
        problems.push_back({dir.string(), {}, {}, "the library has no 'symbols' folder"});
    }

    std::vector<SymbolDefinition> definitions;
    for (const auto& file : files) parser.parseFile(file, definitions);
    _fileCount = files.size();
    problems.insert(problems.end(), parser.problems().begin(), parser.problems().end());

    // The first definition of a class name is kept and later ones are only reported, so resolve
    // still has one definition per name to work with.
    for (auto& def : definitions) {
        auto found = _symbols.find(def.className);
        if (found != _symbols.end()) {
            problems.push_back({def.file,
                                def.className,
                                {},
                                "defined twice; the first is in " + found->second->file});
            continue;
        }
        // The name is copied out first because def is moved in the next statement, and the order
        // in which the arguments there are evaluated is not fixed.
        std::string name = def.className;
        _symbols.emplace(std::move(name), std::make_shared<const SymbolDefinition>(std::move(def)));
    }
    // Needs the full map, since a symbol may refer to one from a later file. It also runs when
    // parsing has already found problems, so that a single error lists both kinds.
    resolve(problems);

    if (!problems.empty()) {
        for (const auto& p : problems) log::debug("assets: {}", p.text());
        throw AssetError(std::move(problems));
    }
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    log::debug("assets: {} symbols from {} files in {} loaded in {:.1f} ms", _symbols.size(),
               _fileCount, _root, ms);
}

SymbolLibrary::~SymbolLibrary() = default;

void SymbolLibrary::resolve(std::vector<AssetProblem>& problems) const {
    // Nested instances: the class must exist, the frame it starts on must be one of its own,
    // and no symbol may contain itself.
    struct Edge {
        // The symbol that is contained, and the place of the instance inside its owner, which the
        // cycle message points to.
        std::string target;
        std::string part;
    };
    std::map<std::string, std::vector<Edge>, std::less<>> edges;
    std::vector<std::string> all;
    for (const auto& [name, def] : _symbols) all.push_back(name);

    for (const auto& [name, def] : _symbols) {
        // What a generator builds is not known before it runs, so here only its registration is
        // checked. Such a symbol adds no edges to the cycle search.
        if (!def->generator.empty()) {
            if (!_generators.has(def->generator))
                problems.push_back(
                    {def->file, name, {}, "generator '" + def->generator + "' is not registered"});
            continue;
        }
        // An explicit stack walks through nested containers, so an instance deep inside a group is
        // checked like a direct child.
        std::vector<const ChildDefinition*> pending;
        for (const auto& c : def->children) pending.push_back(&c);
        while (!pending.empty()) {
            const ChildDefinition* c = pending.back();
            pending.pop_back();
            for (const auto& inner : c->children) pending.push_back(&inner);
            if (c->content != ChildDefinition::Content::Symbol) continue;
            auto target = _symbols.find(c->symbol);
            // An unknown target gets no edge. That way the cycle search meets only names that are
            // in _symbols.
            if (target == _symbols.end()) {
                problems.push_back({def->file, name, c->part,
                                    "unknown symbol '" + c->symbol + "'" +
                                        SymbolParser::suggestion(c->symbol, all)});
                continue;
            }
            // Recorded before the frame checks, so a wrong frame does not hide a cycle through the
            // same instance.
            edges[name].push_back({c->symbol, c->part});
            const SymbolDefinition& t = *target->second;
            // The frames of a generated symbol exist only once it has been built, so build checks
            // them on the finished instance.
            if (!c->frame || !t.generator.empty()) continue;
            if (!t.clip) {
                problems.push_back({def->file, name, c->part,
                                    "'frame' given, but symbol '" + c->symbol + "' has no frames"});
            } else if (c->frame->is_string()) {
                std::string label = c->frame->get<std::string>();
                bool known = std::any_of(t.labels.begin(), t.labels.end(),
                                         [&](const FrameLabel& l) { return l.name == label; });
                if (!known)
                    problems.push_back(
                        {def->file, name, c->part,
                         "symbol '" + c->symbol + "' has no frame label '" + label + "'"});
            } else {
                // Frames count from 1: a clip of 10 frames accepts 1 to 10, and both 0 and 11 are
                // reported.
                int f = c->frame->get<int>();
                if (f < 1 || f > t.frames)
                    problems.push_back({def->file, name, c->part,
                                        "frame " + std::to_string(f) + " is outside symbol '" +
                                            c->symbol + "' (1.." + std::to_string(t.frames) + ")"});
            }
        }
    }

    // Depth-first search for cycles; each one is reported once, at the edge that closes it.
    std::map<std::string, int, std::less<>> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    // Marks the symbol as on the path before going down, which is what ends the recursion on a
    // cycle. If A holds B and B holds A, visiting A leads to B, whose edge finds A in state 1; the
    // path is A, B and the message reads "A > B > A", reported for B. A cycle let through here
    // would make build recurse without end.
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        state[name] = 1;
        path.push_back(name);
        auto it = edges.find(name);
        if (it != edges.end()) {
            for (const auto& e : it->second) {
                int s = state[e.target];
                if (s == 1) {
                    std::string loop;
                    auto start = std::find(path.begin(), path.end(), e.target);
                    for (auto p = start; p != path.end(); ++p) loop += *p + " > ";
                    const auto& def = *_symbols.find(name)->second;
                    problems.push_back(
                        {def.file, name, e.part, "symbol contains itself: " + loop + e.target});
                } else if (s == 0) {
                    visit(e.target);
                }
            }
        }
        path.pop_back();
        // A finished symbol is not entered again, so one that is shared by many parents is
        // searched once.
        state[name] = 2;
    };
    // One start is not enough, because symbols that nothing reached so far may hold cycles of
    // their own.
    for (const auto& name : all)
        if (state[name] == 0) visit(name);
}

bool SymbolLibrary::has(std::string_view className) const { return _symbols.count(className) > 0; }

std::vector<std::string> SymbolLibrary::classNames() const {
    std::vector<std::string> out;
    for (const auto& [name, def] : _symbols) out.push_back(name);
    return out;
}

// Throws rather than returning null, so callers can use the reference directly. The reference
// points into the library and must not outlive it.
const SymbolDefinition& SymbolLibrary::definition(std::string_view className) const {
    auto it = _symbols.find(className);
    if (it == _symbols.end())
        throw AssetError(AssetProblem{{},
                                      std::string(className),
                                      {},
                                      "no symbol of that name in " + _root +
                                          SymbolParser::suggestion(className, classNames())});
    return *it->second;
}

SymbolInfo SymbolLibrary::info(std::string_view className) const {
    const SymbolDefinition& d = definition(className);
    return {d.className, d.file, d.clip, d.frames, d.labels, d.generator};
}

// The root is named after its class here and not in build, because nested instances take the name
// of their child definition instead.
DisplayContainerPtr SymbolLibrary::create(std::string_view className) const {
    const SymbolDefinition& def = definition(className);
    DisplayContainerPtr root = build(def);
    root->setName(def.className);
    return root;
}

// The type is known only after building, since a generator may return a clip or a plain container.
// The full tree is therefore made first and dropped again if it is not a clip.
ClipPtr SymbolLibrary::createClip(std::string_view className) const {
    auto root = create(className);
    auto clip = std::dynamic_pointer_cast<Clip>(root);
    if (!clip)
        throw AssetError(AssetProblem{
            info(className).file, std::string(className), {}, "is not a clip (it has no frames)"});
    return clip;
}

// Takes one of three routes: a generator's tree is returned as it comes, a symbol without frames
// becomes a plain container, and a clip gets a timeline. The two data-driven routes share the
// child builder below.
DisplayContainerPtr SymbolLibrary::build(const SymbolDefinition& def) const {
    if (!def.generator.empty()) {
        const SymbolGenerator* generator = _generators.find(def.generator);
        DisplayContainerPtr made;
        try {
            // The generator receives this library and may create nested symbols through it, which
            // can lead back into build.
            made = (*generator)(SymbolRequest{*this, def.className, def.params});
        } catch (const AssetError&) {
            // Must stand before the general handler, which would catch it too. An AssetError
            // already names the symbol it concerns, perhaps a nested one, and wrapping it would
            // blame the outer symbol.
            throw;
        } catch (const std::exception& e) {
            throw AssetError(AssetProblem{def.file,
                                          def.className,
                                          {},
                                          "generator '" + def.generator + "' failed: " + e.what()});
        }
        if (!made)
            throw AssetError(AssetProblem{
                def.file, def.className, {}, "generator '" + def.generator + "' returned nothing"});
        return made;
    }

    // Apart from the position, a value equal to its default is not set. A nested symbol thus keeps
    // what its own build gave it, such as its mouse settings, unless the child definition states
    // otherwise.
    auto applyProperties = [](DisplayObject& item, const ChildDefinition& c) {
        item.setPosition(c.x, c.y);
        if (c.scaleX != 1 || c.scaleY != 1) item.setScaleXY(c.scaleX, c.scaleY);
        if (c.rotation != 0) item.setRotation(c.rotation);
        if (c.alpha != 1) item.setAlpha(c.alpha);
        if (!c.visible) item.setVisible(false);
        if (c.colorTransform) item.setColorTransform(*c.colorTransform);
        if (c.mouseEnabled) item.setMouseEnabled(*c.mouseEnabled);
        // mouseChildren exists on containers only; the test is what makes the static_cast below
        // valid.
        if (c.mouseChildren && item.isContainer())
            static_cast<DisplayContainer&>(item).setMouseChildren(*c.mouseChildren);
        if (c.layer) item.setCompositeAsLayer(true);
    };

    // Declared ahead of its body because addChildren and buildChild call each other. addChildren
    // captures it by reference and so sees the body assigned further down.
    std::function<DisplayObjectPtr(const ChildDefinition&)> buildChild;
    auto addChildren = [&](DisplayContainer& box, const std::vector<ChildDefinition>& children) {
        for (const auto& c : children) {
            auto item = box.addChild(buildChild(c));
            if (c.hit) box.setHitArea(item);
        }
    };
    buildChild = [&](const ChildDefinition& c) -> DisplayObjectPtr {
        DisplayObjectPtr item;
        switch (c.content) {
            case ChildDefinition::Content::Container: {
                auto box = DisplayContainer::create(c.name);
                addChildren(*box, c.children);
                item = box;
                break;
            }
            case ChildDefinition::Content::Shape: {
                auto shape = Shape::create(c.name);
                // The copy gets its own Graphics, so drawing into one instance later leaves the
                // definition and the other copies unchanged.
                replay(c.graphics, shape->graphics());
                item = shape;
                break;
            }
            case ChildDefinition::Content::Svg:
                // The document text is shared by all copies, but each copy makes its own image
                // from it.
                item = SvgImage::fromData(*c.svg, c.name);
                break;
            case ChildDefinition::Content::Bitmap: {
                auto bitmap = Bitmap::create(c.bitmap, c.name);
                bitmap->setSmoothing(c.smoothing);
                item = bitmap;
                break;
            }
            case ChildDefinition::Content::Text: {
                auto field = TextField::create(c.name);
                field->setFormat(c.text.format);
                field->setBoxSize(c.text.boxWidth, c.text.boxHeight);
                field->setMultiline(c.text.multiline);
                field->setWordWrap(c.text.wordWrap);
                field->setAutoSize(c.text.autoSize);
                // Set last, when the format, box and wrapping that the text is laid out with are
                // already in place.
                field->setText(c.text.value);
                item = field;
                break;
            }
            case ChildDefinition::Content::Symbol: {
                // The nested build ends because resolve refused symbols that contain themselves.
                auto instance = build(definition(c.symbol));
                instance->setName(c.name);
                if (c.frame) {
                    auto clip = std::dynamic_pointer_cast<Clip>(instance);
                    // Checked at load for data symbols; generated ones can only be checked here.
                    bool ok = clip && (c.frame->is_string()
                                           ? clip->hasLabel(c.frame->get<std::string>())
                                           : c.frame->get<int>() >= 1 &&
                                                 c.frame->get<int>() <= clip->totalFrames());
                    if (!ok)
                        throw AssetError(AssetProblem{
                            def.file, def.className, c.part,
                            "symbol '" + c.symbol + "' has no frame " + c.frame->dump()});
                    // A string is a frame label and anything else a frame number, as in resolve.
                    // Without play the clip is stopped on that frame, even if its own definition
                    // had started it: frame 3 with play off becomes gotoAndStop(3).
                    if (c.frame->is_string()) {
                        if (c.play)
                            clip->gotoAndPlay(c.frame->get<std::string>());
                        else
                            clip->gotoAndStop(c.frame->get<std::string>());
                    } else {
                        if (c.play)
                            clip->gotoAndPlay(c.frame->get<int>());
                        else
                            clip->gotoAndStop(c.frame->get<int>());
                    }
                } else if (c.play) {
                    // With no frame given, the instance plays on from where its own build left it.
                    // On a symbol that is not a clip, play has no effect.
                    if (auto clip = std::dynamic_pointer_cast<Clip>(instance)) clip->play();
                }
                item = instance;
                break;
            }
        }
        // Comes after the content is built, so the settings of this placement override those a
        // nested symbol gave its own root.
        applyProperties(*item, c);
        return item;
    };

    if (!def.clip) {
        auto box = DisplayContainer::create();
        addChildren(*box, def.children);
        if (def.mouseEnabled) box->setMouseEnabled(*def.mouseEnabled);
        if (def.mouseChildren) box->setMouseChildren(*def.mouseChildren);
        return box;
    }

    auto clip = Clip::create(def.frames);
    for (const auto& l : def.labels) clip->addFrameLabel(l.name, l.frame);
    // Shared so that the entries outlive this call, and so that copies of the frame builder work
    // on the same detached flags.
    auto entries = std::make_shared<std::vector<TimelineEntry>>();
    entries->reserve(def.children.size());
    for (const auto& c : def.children) {
        // The child is not added to the clip here. Its entry starts as detached, and showFrame
        // adds it on the first frame in its range.
        auto item = buildChild(c);
        if (c.hit) clip->setHitArea(item);
        entries->push_back({std::move(item), c.firstFrame, c.lastFrame, c.tracks});
    }
    // The clip arrives as a parameter. Capturing its shared pointer would make the clip own
    // itself, and it would never be freed.
    clip->setFrameBuilder([entries](Clip& c, int frame) { showFrame(c, frame, *entries); });
    for (int frame : def.stops) clip->addFrameScript(frame, [](Clip& c) { c.stop(); });
    if (def.mouseEnabled) clip->setMouseEnabled(*def.mouseEnabled);
    if (def.mouseChildren) clip->setMouseChildren(*def.mouseChildren);
    clip->setMotion(def.motion);
    // Runs once the stops are registered and before autoplay starts, so a stop on the opening
    // frame does not cancel the autoplay that follows.
    clip->runFrameScripts();
    if (def.autoplay) clip->play();
    return clip;
}

}  // namespace rt
