#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

// A throw-away library folder for one test: write symbol files, icons and a palette into it and
// point a SymbolLibrary at path().
class AssetDir {
public:
    AssetDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "frettle-assets-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        _path = pattern;
        std::filesystem::create_directories(_path / "symbols");
    }
    ~AssetDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    AssetDir(const AssetDir&) = delete;
    AssetDir& operator=(const AssetDir&) = delete;

    std::string path() const { return _path.string(); }

    void write(const std::string& relative, const std::string& text) const {
        auto full = _path / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }
    // A symbol file holding `symbols`, the body of its "symbols" object.
    void symbols(const std::string& symbols, const std::string& file = "symbols/test.json") const {
        write(file, "{ \"symbols\": {" + symbols + "} }");
    }
    void palette() const {
        write(
            "palette.json",
            R"({ "colors": { "primary": "#0072CE", "deepBlue": "#00539A", "white": "#FFFFFF" } })");
    }
    // A 72 x 72 line icon.
    void icon(const std::string& relative) const {
        write(
            relative,
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="72" height="72" viewBox="0 0 72 72">)"
            R"(<path d="M15 36 H57" stroke="#0072CE" stroke-width="4" fill="none"/></svg>)");
    }

private:
    std::filesystem::path _path;
};
