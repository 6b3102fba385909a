// Typing into a two-line field holding a long text: what one keystroke costs, drawing included.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/host/HeadlessHost.h"
#include "runtime/textinput/NativeTextField.h"
#include "runtime/textinput/TextInputService.h"

namespace {

using namespace rt;

// Varied words, as people write; a repeating phrase is the worst case for re-wrapping.
std::string longText(std::size_t chars, bool repeating = false) {
    static const char* words[] = {"worry",      "about",   "the", "exam", "tomorrow",
                                  "and",        "whether", "I",   "will", "remember",
                                  "everything", "learnt",  "a",   "calm", "so"};
    std::string s;
    // The fixed seed gives the same text on every run. The word is picked from the high bits
    // because the low bits of such a generator repeat quickly: the first x is 1103515246, shifted
    // it is 16838, and 16838 % 15 is 8, "will". The 15 must stay the number of entries in words.
    unsigned x = 1;
    while (s.size() < chars) {
        x = x * 1103515245 + 12345;
        s += repeating ? "worry about the exam tomorrow" : words[(x >> 16) % 15];
        s += ' ';
    }
    // The loop can overshoot by part of a word, so the cut makes the length exact. The text is
    // ASCII, so BM_BackspaceInTheMiddle can halve chars to find the middle character.
    s.resize(chars);
    return s;
}

struct TwoLineField {
    explicit TwoLineField(std::size_t chars, bool repeating = false) : host(375, 667, 2.0) {
        field = NativeTextField::create(TextInputLines::Multi);
        field->setFontFamily("sans-serif-thin");
        field->setFontSize(24);
        field->setViewPort({20, 80, 335, 65});
        field->attach(host.runtime().textInput());
        field->assignFocus();
        // The text goes in as a paste, which needs the focus assigned above. The render() that
        // follows keeps the first drawing out of the loops that start after construction.
        host.setClipboardText(longText(chars, repeating));
        host.key('v', KeyMod::Ctrl);
        host.render();
    }
    // Declared before field, so the field pointer is let go while the host still exists.
    HeadlessHost host;
    NativeTextFieldPtr field;
};

void BM_TypeIntoAShortWorry(benchmark::State& state) {
    TwoLineField f(60);
    for (auto _ : state) {
        // The letter is taken out again, so the text does not grow from one iteration to the next.
        f.host.typeText("a");
        f.host.key(Keys::BACKSPACE);
        f.host.render();
    }
}
BENCHMARK(BM_TypeIntoAShortWorry)->Unit(benchmark::kMicrosecond);

// One key after the other of "worry less ", so the text grows in words.
void BM_TypeAtTheEnd(benchmark::State& state) {
    TwoLineField f(static_cast<std::size_t>(state.range(0)));
    const std::string keys = "worry less ";
    std::size_t i = 0;
    for (auto _ : state) {
        // The 11 keys repeat, so the twelfth iteration types "w" again. Nothing is deleted, so a
        // longer run works on a slightly longer text.
        f.host.typeText(keys.substr(i++ % keys.size(), 1));
        f.host.render();
    }
}
BENCHMARK(BM_TypeAtTheEnd)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_TypeAtTheStart(benchmark::State& state) {
    TwoLineField f(static_cast<std::size_t>(state.range(0)));
    f.host.key(EditKeys::HOME, KeyMod::Ctrl);
    const std::string keys = "worry less ";
    std::size_t i = 0;
    for (auto _ : state) {
        f.host.typeText(keys.substr(i++ % keys.size(), 1));
        f.host.render();
    }
}
BENCHMARK(BM_TypeAtTheStart)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_BackspaceInTheMiddle(benchmark::State& state) {
    TwoLineField f(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    // Equal ends make a caret rather than a selection: at 10000 for a text of 20000.
    f.field->selectRange(static_cast<std::size_t>(state.range(0)) / 2,
                         static_cast<std::size_t>(state.range(0)) / 2);
    for (auto _ : state) {
        f.host.key(Keys::BACKSPACE);
        f.host.typeText("b");
        f.host.render();
    }
}
BENCHMARK(BM_BackspaceInTheMiddle)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_Paste20000(benchmark::State& state) {
    for (auto _ : state) {
        // Built inside the loop, so the time also covers making the host and the text, the first
        // drawing and the teardown.
        TwoLineField f(20000);
        benchmark::DoNotOptimize(f.field->text().size());
    }
}
BENCHMARK(BM_Paste20000)->Unit(benchmark::kMillisecond);

void BM_CaretBlink(benchmark::State& state) {
    TwoLineField f(20000);
    for (auto _ : state) {
        f.host.key(EditKeys::END);  // input keeps the caret blinking
        f.host.advance(NativeTextField::BLINK_MS);
        f.host.render();
    }
}
BENCHMARK(BM_CaretBlink)->Unit(benchmark::kMicrosecond);

}  // namespace
