#pragma once

#include <string>

namespace rt {

// The folder that holds the app's stores.
class DataDirectory {
public:
    // $XDG_DATA_HOME/frettle when XDG_DATA_HOME is an absolute path, else ~/.local/share/frettle.
    static std::string defaultPath();

    // Creates the folder and any missing parents (mode 0700) and takes group and other access
    // away from the folder itself. Throws StoreError naming the folder and the reason.
    static void ensure(const std::string& path);

    // Flushes a folder's entries (a file created or renamed in it) to disk. Best effort.
    static void syncEntries(const std::string& path);

    // The folder part of a file path ("." for a bare name).
    static std::string parentOf(const std::string& filePath);
};

}  // namespace rt
