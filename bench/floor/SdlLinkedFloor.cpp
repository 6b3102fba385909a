// The floor for `frettle --help`: a program linked to SDL2 and nothing else of ours, which asks
// SDL its version and leaves. What it costs is what loading SDL and starting a process cost.

#include <SDL.h>

int main() {
    SDL_version version;
    SDL_GetVersion(&version);
    return version.major == 0 ? 1 : 0;
}
