/*
 * Builds the process's one logger, writing to stderr, and lets a Capture listen by adding its own
 * sink to it. The logger starts out passing debug and above while the stderr sink filters further,
 * so a Capture also gets lines the console hides.
 */
#include "runtime/util/Log.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace rt::log {

spdlog::logger& logger() {
    static std::shared_ptr<spdlog::logger> instance = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        // Quiet by default; FRETTLE_LOG=debug shows everything.
        const char* level = std::getenv("FRETTLE_LOG");
        // spdlog reads a level name it does not know as off, which silences stderr.
        sink->set_level(level ? spdlog::level::from_str(level) : spdlog::level::warn);
        auto l = std::make_shared<spdlog::logger>("frettle", sink);
        l->set_level(spdlog::level::debug);
        l->set_pattern("[%H:%M:%S.%e] [%l] %v");
        return l;
    }();
    return *instance;
}

struct Capture::Sink : spdlog::sinks::base_sink<std::mutex> {
    std::vector<std::string> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // Copied because the payload is only a view; it is the bare message, without the pattern's
        // time and level.
        lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

Capture::Capture() : _sink(std::make_shared<Sink>()) { logger().sinks().push_back(_sink); }

Capture::~Capture() {
    auto& sinks = logger().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), _sink), sinks.end());
}

const std::vector<std::string>& Capture::lines() const { return _sink->lines; }

bool Capture::contains(const std::string& fragment) const {
    return std::any_of(_sink->lines.begin(), _sink->lines.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

void Capture::clear() { _sink->lines.clear(); }

}  // namespace rt::log
