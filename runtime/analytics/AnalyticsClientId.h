#pragma once

#include <string>

namespace rt {

// The anonymous id that tells one installation's hits apart: a random UUID, made once and kept
// in the data folder (owner-only). It is derived from nothing about the user or the device.
class AnalyticsClientId {
public:
    static constexpr const char* FILE_NAME = "analytics-client-id";

    // The stored id, or a new one that is stored now. A damaged file is kept aside as
    // FILE_NAME + ".damaged" and replaced. When the folder cannot be written the id still holds
    // for this run.
    static std::string load(const std::string& dataDirectory);
    static std::string generate();
    static bool valid(const std::string& id);
};

}  // namespace rt
