// frettle_shots: the screenshot tour. Boots the real app headless with a fresh data folder and
// a fixed local time, drives it through every screen built so far with scripted input, and
// writes one PNG per screen and state.
//
//   frettle_shots [--size WxH]... [-o DIR] [--scale S] [--downscale N] [--sheet]

#include <sys/resource.h>

#include <cairo.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "runtime/display/BitmapData.h"
#include "runtime/host/SdlHost.h"
#include "runtime/util/Log.h"
#include "tools/shots/Tour.h"

namespace fs = std::filesystem;

namespace {

// The current frame at 1/factor of its size, averaged by Cairo's box filter.
bool writeDownscaled(const rt::BitmapData& frame, int factor, const std::string& path) {
    int w = std::max(1, frame.width() / factor), h = std::max(1, frame.height() / factor);
    // Cairo works on the frame's own memory here without copying it, so frame must outlive src.
    // The const_cast is there for Cairo's signature; src is read as a source and not drawn on.
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(frame.data()), CAIRO_FORMAT_ARGB32, frame.width(),
        frame.height(), frame.stride());
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(dst);
    // The ratio comes from the rounded size and not from 1/factor, so the picture fills the
    // target: 1334 at factor 4 becomes 333 pixels, a scale of 333/1334.
    cairo_scale(cr, static_cast<double>(w) / frame.width(),
                static_cast<double>(h) / frame.height());
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(dst, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    return ok;
}

// Every picture of a tour side by side, each at a third of its size, for one look at them all.
class ContactSheet {
public:
    // Owns the tiles that add creates. A ContactSheet must not be copied, or two destructors would
    // release the same surfaces.
    ~ContactSheet() {
        for (auto* s : _tiles) cairo_surface_destroy(s);
    }
    void add(const rt::BitmapData& frame) {
        // Shrinks at once and keeps the small copy, so the caller's frame may change or go away
        // afterwards, and about a ninth of the pixels stay in memory. A 750 x 1334 frame becomes a
        // 250 x 444 tile.
        int w = frame.width() / 3, h = frame.height() / 3;
        cairo_surface_t* src = cairo_image_surface_create_for_data(
            const_cast<unsigned char*>(frame.data()), CAIRO_FORMAT_ARGB32, frame.width(),
            frame.height(), frame.stride());
        cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(tile);
        cairo_scale(cr, static_cast<double>(w) / frame.width(),
                    static_cast<double>(h) / frame.height());
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(src);
        _tiles.push_back(tile);
    }
    bool write(const std::string& path) const {
        if (_tiles.empty()) return false;
        constexpr int COLUMNS = 6, GAP = 8;
        // The first tile sets the cell size for the whole grid. A smaller tile leaves grey showing
        // around it.
        int w = cairo_image_surface_get_width(_tiles[0]),
            h = cairo_image_surface_get_height(_tiles[0]);
        // Rounds up to whole rows: 13 tiles give (13 + 5) / 6 = 3. Fewer than six tiles make a
        // narrower sheet.
        int rows = (static_cast<int>(_tiles.size()) + COLUMNS - 1) / COLUMNS;
        int columns = std::min<int>(COLUMNS, static_cast<int>(_tiles.size()));
        cairo_surface_t* sheet = cairo_image_surface_create(
            CAIRO_FORMAT_RGB24, columns * (w + GAP) + GAP, rows * (h + GAP) + GAP);
        cairo_t* cr = cairo_create(sheet);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_paint(cr);
        for (std::size_t i = 0; i < _tiles.size(); ++i) {
            // With 250 x 444 cells, index 7 goes to column 1, row 1: x = 8 + 258 = 266 and y = 8 +
            // 452 = 460.
            int x = GAP + static_cast<int>(i % COLUMNS) * (w + GAP);
            int y = GAP + static_cast<int>(i / COLUMNS) * (h + GAP);
            cairo_set_source_surface(cr, _tiles[i], x, y);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(sheet);
        return ok;
    }

private:
    std::vector<cairo_surface_t*> _tiles;
};

// A data folder of its own for each run, so the tour always meets a first-time user.
class FreshFolder {
public:
    FreshFolder() {
        // mkdtemp replaces the X characters in place, so it needs a writable array; _path is set
        // after it has succeeded.
        char pattern[] = "/tmp/frettle-shots-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("cannot create a temporary data folder");
        _path = pattern;
    }
    ~FreshFolder() {
        // The error code form does not throw for file system errors, as a destructor that may run
        // during unwinding must not.
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// Runs the tour at one size; the failed step's reason on standard error.
bool runTour(const rt::WindowSize& size, double scale, int downscale, const fs::path& dir,
             bool sheet) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    // Declared before the app, so it is destroyed after it: the folder still exists while the app
    // shuts down and lets go of its storage.
    FreshFolder data;
    // The app is given logical pixels, with scale as the factor to real ones: 750 x 1334 at scale
    // 2 gives 375 x 667.
    int logicalW = static_cast<int>(std::lround(size.width / scale));
    int logicalH = static_cast<int>(std::lround(size.height / scale));
    frettle::shots::TourApp app(logicalW, logicalH, scale, data.path());
    int number = 0;
    ContactSheet contacts;
    for (const auto& step : frettle::shots::tourSteps()) {
        std::string why;
        // The step acts first, and the picture shows the state it leaves. A failure ends this
        // size's tour, because later steps start from that state.
        if (!step.act(app, why)) {
            std::fprintf(stderr, "tour stopped at %s (%dx%d): %s\n", step.name.c_str(), size.width,
                         size.height, why.c_str());
            return false;
        }
        char name[128];
        std::snprintf(name, sizeof name, "%02d-%s.png", ++number, step.name.c_str());
        std::string path = (dir / name).string();
        bool ok = downscale > 1 ? writeDownscaled(app.host().render(), downscale, path)
                                : app.host().saveScreenshot(path);
        if (!ok) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
        if (sheet) contacts.add(app.host().render());
    }
    if (sheet) {
        std::string path = (dir / "sheet.png").string();
        if (!contacts.write(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("%s\n", path.c_str());
    }
    return true;
}

// The kernel's high-water mark of this process's own memory. getrusage's ru_maxrss would also
// count the image it was started from: a large parent (the benchmarks) shows through the exec.
double shotsPeakResidentKiB() {
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        double kib = -1;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
        std::fclose(status);
        // A negative value means that no VmHWM line was found; getrusage then stands in, whose
        // ru_maxrss is in KiB on Linux.
        if (kib >= 0) return kib;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Frettle's screenshot tour: one PNG per screen and state."};
    std::vector<std::string> sizes;
    std::string out = std::string(FRETTLE_SOURCE_DIR) + "/build/shots";
    double scale = 1.0;
    int downscale = 1;
    cli.add_option("--size", sizes,
                   "Picture size in pixels, WIDTHxHEIGHT (repeatable; default "
                   "750x1334, 1080x1920 and the 3:4 tablet 768x1024)");
    cli.add_option("-o,--output", out,
                   "Folder for the pictures; with several sizes, one "
                   "subfolder WxH per size")
        ->capture_default_str();
    cli.add_option("--scale", scale, "Device pixels per logical pixel")
        ->check(CLI::Range(0.5, 4.0))
        ->capture_default_str();
    cli.add_option("--downscale", downscale, "Write the pictures at 1/N of the size (for docs)")
        ->check(CLI::Range(1, 8))
        ->capture_default_str();
    bool sheet = false;
    cli.add_flag("--sheet", sheet, "Also write sheet.png with every picture side by side");
    CLI11_PARSE(cli, argc, argv);
    // Three sizes, so a run without --size writes into three subfolders.
    if (sizes.empty()) sizes = {"750x1334", "1080x1920", "768x1024"};

    try {
        bool ok = true;
        for (const auto& text : sizes) {
            std::string error;
            auto size = rt::WindowSize::parse(text, &error);
            if (!size) {
                std::fprintf(stderr, "--size: %s\n", error.c_str());
                return 2;
            }
            // The subfolder carries the size as it was typed. A single size writes straight into
            // the output folder.
            fs::path dir = sizes.size() > 1 ? fs::path(out) / text : fs::path(out);
            // runTour stands left of && so that the remaining sizes run even after one has failed;
            // ok remembers the failure for the exit code.
            ok = runTour(*size, scale, downscale, dir, sheet) && ok;
        }
        // One figure for the process, so with several sizes it is the peak over all of their
        // tours.
        std::printf("peak resident memory: %.1f MB\n", shotsPeakResidentKiB() / 1024.0);
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the tour stopped: %s\n", e.what());
        return 1;
    }
}
