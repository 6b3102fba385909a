// The floor the app's start-up is held against: the least a program can do that shows a line of
// Pango text in an SDL2 window — load SDL2, Cairo and Pango, open the window, draw one frame
// and present it. It reports that moment as the app does, on the clock every process shares.

#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

std::int64_t floorMonotonicMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

int main() {
    const std::int64_t start = floorMonotonicMicros();
    const int w = 375, h = 667;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          w, h, SDL_WINDOW_HIDDEN);
    SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!target) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0xF3 / 255.0, 0xF1 / 255.0, 0xEA / 255.0);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Roboto Medium 32");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "Frettle", -1);
    cairo_set_source_rgb(cr, 0, 0x72 / 255.0, 0xCE / 255.0);
    cairo_move_to(cr, 120, 300);
    pango_cairo_show_layout(cr, layout);
    cairo_surface_flush(image);
    const unsigned char* src = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    SDL_LockSurface(target);
    for (int y = 0; y < h && y < target->h; ++y)
        std::memcpy(static_cast<unsigned char*>(target->pixels) + y * target->pitch,
                    src + y * stride, static_cast<std::size_t>(w < target->w ? w : target->w) * 4);
    SDL_UnlockSurface(target);
    SDL_ShowWindow(window);
    SDL_UpdateWindowSurface(window);
    const std::int64_t now = floorMonotonicMicros();
    std::printf("first frame presented: %.1f ms after main; monotonic %lld us\n",
                (now - start) / 1000.0, static_cast<long long>(now));
    std::fflush(stdout);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
