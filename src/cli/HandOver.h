#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/store/LocalStore.h"

namespace frettle::cli {

// What a verb could not do; the message is the one line the user sees after the verb's name.
class CliError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The answers that travel back over the hand-over socket: {"ok":true,"message":…} or
// {"ok":false,"error":…}.
std::string okAnswer(const std::string& message);
std::string errorAnswer(const std::string& error);

// How long a verb waits for the folder: another `frettle add` may hold it for a moment, or an
// app that has just taken it may not listen yet.
inline constexpr int FOLDER_WAIT_MS = 10000;
// How long a running app may take to answer (it may still be starting, and a large list takes
// a while to be made durable).
inline constexpr int ANSWER_WAIT_MS = 60000;

// Runs a verb on a data folder: through the app that runs on it, by sending `request` over its
// hand-over socket, or, when none runs, by taking the folder's instance lock and calling
// `locally`. Prints the message (`locally`'s or the app's) on standard output, or one line
// "frettle VERB: reason" on standard error; returns the exit status.
int runThroughAppOrLocally(std::string_view verb, const std::string& dataDirectory,
                           const std::string& request, const std::function<std::string()>& locally);

// Stores the values in the folder's settings store in one commit while the caller holds its
// instance lock, and returns once they are on disk. Throws CliError "nothing saved: …" when the
// commit failed, and then the store holds what it held before.
void storeTogether(const std::string& dataDirectory,
                   std::vector<std::pair<std::string, rt::StoreValue>> values);

}  // namespace frettle::cli
