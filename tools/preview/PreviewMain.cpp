// frettle_preview: pictures of the designer symbols.
//
//   frettle_preview SYMBOL [--frame N|LABEL] [--size WxH] [-o file.png]
//   frettle_preview --sheet [-o sheet.png]
//   frettle_preview --list

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "runtime/assets/AssetError.h"
#include "runtime/assets/SymbolLibrary.h"
#include "src/PaperFoldAnimationAsset.h"
#include "tools/preview/SymbolPreview.h"

namespace {

// %n stores how many characters were read and is not counted in sscanf's result. Comparing it with
// the text's length refuses trailing characters: "750x1334" reads 8 of 8, "750x1334px" 8 of 10.
// Both sides must lie in 1 to 16384. On failure w and h may already have been written, so use them
// only after true.
bool parseSize(const std::string& text, int& w, int& h) {
    int n = 0;
    if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &n) != 2 || n != static_cast<int>(text.size()))
        return false;
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// "none", "RRGGBB" or "#RRGGBB" to straight 0xAARRGGBB.
bool parseBackground(std::string text, std::uint32_t& argb) {
    if (text == "none") {
        argb = 0;
        return true;
    }
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    // Exactly six hex digits must remain, so the conversion below can neither throw nor overflow.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    // Puts full opacity above the colour: "FF8000" becomes 0xFFFF8000. For "none" the alpha is 0
    // instead, which leaves the background transparent.
    argb = 0xFF000000u | static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    return true;
}

// FRETTLE_SOURCE_DIR is fixed when the tool is compiled, so default pictures land under that
// source folder whatever the current folder is.
std::string defaultOutput(const std::string& name) {
    return (std::filesystem::path(FRETTLE_SOURCE_DIR) / "out" / "preview" / (name + ".png"))
        .string();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws Frettle's designer symbols into PNG files."};
    std::string symbol, frame, size, output, assets, background;
    bool sheet = false, list = false;
    app.add_option("symbol", symbol, "class name of the symbol to draw");
    app.add_option("--frame", frame, "frame number or label to show");
    app.add_option("--size", size, "fit the symbol into a WxH picture");
    app.add_option("-o,--output", output, "PNG file to write (default: out/preview/NAME.png)");
    app.add_option("--assets", assets,
                   "library folder (default: $FRETTLE_ASSETS or the source assets/)");
    app.add_option("--background", background,
                   "RRGGBB or none (default: none; the sheet has its own)");
    app.add_flag("--sheet", sheet, "draw every symbol on one contact sheet");
    app.add_flag("--list", list, "print the class names and exit");
    // The macro returns from main by itself for --help and for arguments that do not parse, so the
    // code below runs with a complete set of options.
    CLI11_PARSE(app, argc, argv);
    // The app's procedural symbols join the library before it loads.
    frettle::PaperFoldAnimationAsset::registerGenerators();

    // --list needs no symbol, --sheet must come without one, and a plain run needs one. So
    // "--sheet Foo" and an empty command line both end with code 2.
    bool oneTarget = list || (sheet ? symbol.empty() : !symbol.empty());
    if (!oneTarget) {
        std::cerr << "give either a SYMBOL or --sheet (see --help)\n";
        return 2;
    }
    int width = 0, height = 0;
    if (!size.empty() && !parseSize(size, width, height)) {
        std::cerr << "--size wants WxH, for example 750x1334\n";
        return 2;
    }
    std::uint32_t fill = 0;
    if (!background.empty() && !parseBackground(background, fill)) {
        std::cerr << "--background wants RRGGBB or none\n";
        return 2;
    }

    try {
        rt::SymbolLibrary library(assets);
        if (list) {
            for (const auto& name : library.classNames()) {
                auto info = library.info(name);
                std::cout << name;
                if (!info.generator.empty())
                    std::cout << "  (generator " << info.generator << ")";
                else if (info.clip)
                    std::cout << "  (" << info.frames << " frames)";
                std::cout << "\n";
            }
            return 0;
        }
        rt::BitmapDataPtr picture;
        if (sheet) {
            if (!frame.empty() || !size.empty()) {
                std::cerr << "--frame and --size are for one symbol, not the sheet\n";
                return 2;
            }
            picture = frettle::preview::SymbolPreview::renderSheet(library);
            if (output.empty()) output = defaultOutput("sheet");
        } else {
            std::optional<std::string> at;
            // An absent frame stays nullopt and not an empty string, which showFrame would take
            // for a label.
            if (!frame.empty()) at = frame;
            picture =
                frettle::preview::SymbolPreview::render(library, symbol, at, width, height, fill);
            if (!picture) {
                std::cerr << symbol << " draws nothing at that frame\n";
                return 1;
            }
            // The frame becomes part of the default name, so pictures of several frames do not
            // overwrite one another: symbol Foo at frame 12 goes to Foo-12.png.
            if (output.empty()) output = defaultOutput(symbol + (frame.empty() ? "" : "-" + frame));
        }
        // ec keeps create_directories from throwing. A folder that could not be made shows up as a
        // failed savePng, which gives the message. A bare file name has an empty parent path and
        // needs no folder.
        std::error_code ec;
        auto dir = std::filesystem::path(output).parent_path();
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
        if (!picture || !picture->savePng(output)) {
            std::cerr << "cannot write " << output << "\n";
            return 1;
        }
        std::cout << output << " (" << picture->width() << " x " << picture->height() << ")\n";
        return 0;
    } catch (const rt::AssetError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::logic_error& e) {  // an unknown label or part
        std::cerr << e.what() << "\n";
        return 1;
    }
}
