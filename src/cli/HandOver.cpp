/*
 * Carries out a command-line verb on a data folder that may already be in use, and prints the
 * outcome. runThroughAppOrLocally tries the instance lock and the hand-over socket in turn until
 * one of them serves or the wait ends. With the lock held it calls the given callback, which can
 * save through storeTogether. An app's answer is one JSON object in the form okAnswer and
 * errorAnswer build, and it goes through the same print helpers as a local result, so both routes
 * end in the same output and exit status.
 */
#include "src/cli/HandOver.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "runtime/platform/HandOverSocket.h"
#include "runtime/store/InstanceLock.h"
#include "runtime/store/Storage.h"
#include "runtime/store/StoreError.h"
#include "src/cli/Export.h"
#include "src/model/Settings.h"

namespace frettle::cli {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FOLDER_RETRY = std::chrono::milliseconds(10);

int printedFailure(std::string_view verb, const std::string& why) {
    std::fprintf(stderr, "frettle %.*s: %s\n", static_cast<int>(verb.size()), verb.data(),
                 why.c_str());
    return 1;
}

// Output that cannot be written in full turns into exit status 1, although the work itself is
// done. The flush is part of the test because a full disk may show only when the buffer is written
// out.
int printedMessage(std::string_view verb, const std::string& message) {
    std::string out = message + "\n";
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return printedFailure(verb, "done, but cannot write to standard output");
    return 0;
}

int printedAnswer(std::string_view verb, const std::string& line) {
    // Parsing without exceptions gives a discarded value for malformed text; that is not an
    // object, so it ends in the last line's failure.
    nlohmann::json answer = nlohmann::json::parse(line, nullptr, false);
    if (answer.is_object()) {
        auto ok = answer.find("ok");
        auto message = answer.find(answer.value("ok", false) ? "message" : "error");
        if (ok != answer.end() && ok->is_boolean() && message != answer.end() &&
            message->is_string())
            return ok->get<bool>() ? printedMessage(verb, message->get<std::string>())
                                   : printedFailure(verb, message->get<std::string>());
    }
    return printedFailure(verb, "the running app gave an answer that cannot be read");
}

}  // namespace

std::string okAnswer(const std::string& message) {
    return nlohmann::json{{"ok", true}, {"message", message}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string errorAnswer(const std::string& error) {
    return nlohmann::json{{"ok", false}, {"error", error}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void storeTogether(const std::string& dataDirectory,
                   std::vector<std::pair<std::string, rt::StoreValue>> values) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : values) keys.push_back(key);
    std::optional<std::string> failure;
    {
        // The block ends the storage's life before the values are read back, so the check below
        // sees the result of the last try too.
        rt::Storage storage(dataDirectory);
        auto& store = storage.local(Settings::STORE_NAME, Settings::LOCAL_PATH);
        store.saveTogether(values);
        try {
            store.drain();
        } catch (const rt::StoreError& e) {
            failure = e.what();
        }
        // A failed commit is tried once more as the store closes.
    }
    if (!failure) return;
    // What the user is told is what the store holds now: all of the values or none.
    try {
        auto stored = readStoredValues(dataDirectory, keys);
        bool all = true;
        // A key the store does not hold compares unequal to its value, so one missing value is
        // enough to report the failure.
        for (const auto& [key, value] : values) all = all && stored[key] == value;
        if (all) return;
    } catch (const ExportError&) {}
    throw CliError("nothing saved: " + *failure);
}

int runThroughAppOrLocally(std::string_view verb, const std::string& dataDirectory,
                           const std::string& request,
                           const std::function<std::string()>& locally) {
    // A steady clock keeps the wait the same length when the system time is changed.
    const auto deadline = Clock::now() + std::chrono::milliseconds(FOLDER_WAIT_MS);
    std::optional<rt::InstanceLock> lock;
    while (!lock) {
        try {
            lock.emplace(rt::InstanceLock::acquire(dataDirectory));
            break;
        } catch (const rt::AlreadyRunningError&) {
            // Whoever holds the folder: a running app answers on its socket.
        } catch (const rt::StoreError& e) {
            return printedFailure(verb, e.what());
        }
        auto answer = rt::HandOverSocket::exchange(dataDirectory, request, ANSWER_WAIT_MS);
        using Kind = rt::HandOverSocket::Answer::Kind;
        if (answer.kind == Kind::Answered) return printedAnswer(verb, answer.text);
        // The deadline is looked at only after an exchange that brought neither an answer nor a
        // failure, so at least one exchange is tried.
        if (answer.kind == Kind::Failed) return printedFailure(verb, answer.text);
        // Another verb holds the folder for a moment, or the app does not listen yet.
        if (Clock::now() >= deadline)
            return printedFailure(verb, "the data folder " + dataDirectory +
                                            " is in use by a copy of Frettle that does not "
                                            "answer; try again once it has closed");
        std::this_thread::sleep_for(FOLDER_RETRY);
    }
    // The lock lives until the function returns, so the callback runs wholly under it.
    try {
        return printedMessage(verb, locally());
    } catch (const CliError& e) {
        return printedFailure(verb, e.what());
    } catch (const rt::StoreError& e) {
        return printedFailure(verb, e.what());
    }
}

}  // namespace frettle::cli
