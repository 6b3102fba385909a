#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace frettle_test {

// The records of an analytics journal, one per line, in order.
inline std::vector<nlohmann::json> journalRecords(const std::string& path) {
    std::vector<nlohmann::json> records;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) records.push_back(nlohmann::json::parse(line));
    return records;
}

}  // namespace frettle_test
