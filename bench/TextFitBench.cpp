// Fitting a worry to its review page: a 300-character text in the page's field, by the search
// and, for comparison, by the pass-by-pass loop it replaces.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/display/TextField.h"
#include "src/PaperFoldAnimationAsset.h"
#include "src/toolkit/util/TextFitUtil.h"

namespace {

std::shared_ptr<rt::TextField> pageField() {
    static const rt::SymbolLibrary library =
        (frettle::PaperFoldAnimationAsset::registerGenerators(), rt::SymbolLibrary());
    static const auto card = library.create("ReviewWorryContentAsset");
    return std::dynamic_pointer_cast<rt::TextField>(card->getChildByName("text"));
}

std::string worry(std::size_t length) {
    std::string s;
    while (s.size() < length) s += "what if the meeting goes wrong and everyone notices ";
    return s.substr(0, length);
}

void BM_FitWorryOnPage(benchmark::State& state) {
    auto field = pageField();
    std::string text = worry(300);
    for (auto _ : state)
        benchmark::DoNotOptimize(frettle::TextFitUtil::fitLines(text, *field, 500, 500));
}
BENCHMARK(BM_FitWorryOnPage)->Unit(benchmark::kMillisecond);

// The loop the search stands in for: one layout a pass.
void BM_FitWorryOnPageByPasses(benchmark::State& state) {
    auto field = pageField();
    auto scratch = rt::TextField::create();
    scratch->setFormat(field->format());
    scratch->setBoxSize(field->boxWidth(), field->boxHeight());
    scratch->setMultiline(true);
    scratch->setWordWrap(true);
    std::string text = worry(300);
    for (auto _ : state) {
        std::string s = text;
        scratch->setText(s);
        for (int pass = 0; pass < 500 && scratch->overflows(); ++pass) {
            s = s.substr(0, s.rfind(' ')) + "...";
            scratch->setText(s);
        }
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_FitWorryOnPageByPasses)->Unit(benchmark::kMillisecond);

}  // namespace
