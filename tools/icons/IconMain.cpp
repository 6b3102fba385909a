// frettle_icon: the app's SVG icon drawn to PNG at the sizes desktops look for.
//
//   frettle_icon ICON.svg SIZE OUT.png

#include <algorithm>
#include <cstdio>
#include <string>

#include "runtime/display/SvgImage.h"
#include "runtime/render/Renderer.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: frettle_icon ICON.svg SIZE OUT.png\n");
        return 2;
    }
    const std::string svgPath = argv[1], outPath = argv[3];
    int size = 0;
    // sscanf must convert a number and the range test follows it, so a word, 0 or 5000 ends here
    // with exit code 2.
    if (std::sscanf(argv[2], "%d", &size) != 1 || size < 1 || size > 4096) {
        std::fprintf(stderr, "frettle_icon: the size must be 1 to 4096 pixels, got '%s'\n",
                     argv[2]);
        return 2;
    }
    auto icon = rt::SvgImage::fromFile(svgPath);
    // A side of zero or less is refused along with an unreadable file, because the scale below
    // divides by the longer side.
    if (!icon->loaded() || icon->documentWidth() <= 0 || icon->documentHeight() <= 0) {
        std::fprintf(stderr, "frettle_icon: cannot read %s\n", svgPath.c_str());
        return 1;
    }
    // The longer side decides the scale, which keeps the proportions: a 48 x 24 document at size
    // 96 gets scale 2 and covers 96 x 48 of the square picture, with no offset to centre it.
    double s = size / std::max(icon->documentWidth(), icon->documentHeight());
    auto pixels = rt::snapshot(*icon, rt::Matrix::scaling(s, s), size, size);
    if (!pixels || !pixels->savePng(outPath)) {
        std::fprintf(stderr, "frettle_icon: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
