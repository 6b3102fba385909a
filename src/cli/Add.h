#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/store/LocalStore.h"
#include "src/model/Time.h"
#include "src/model/Worry.h"

namespace frettle::cli {

// "Saved. It can wait until 9.30pm.", the period's start in the screens' own form.
std::string savedMessage(const Time& periodStart);

// A worry as the add-worry screen makes it: the text trimmed, a new id, the creation stamp.
// Throws CliError when nothing but white space or the prompt is written, or when the text is
// not UTF-8.
WorryPtr newWorry(std::string_view text, std::string createdStamp);

// The stored active list with `worry` at its end, as the app would store the two: the stored
// text is kept byte for byte when it is the lists' own form. The list is checked as the app's
// reader checks it at start (CliError "the stored active worries are damaged: …" where it
// would refuse it), without being made; the history is only searched for the new id, which is
// drawn anew while a stored worry has it.
std::string activeListWith(const std::optional<rt::StoreValue>& active,
                           const std::optional<rt::StoreValue>& history, const WorryPtr& worry);

// The hand-over request of `frettle add`.
std::string addRequest(std::string_view text);

// Adds the worry to the folder's active list while the caller holds its instance lock, and
// returns once the store has it on disk. Throws CliError (or StoreError) and then leaves the
// store as it was.
std::string addLocally(const std::string& dataDirectory, std::string_view text);

// The verb: `words` joined by spaces, or standard input for the single word "-".
int runAdd(const std::string& dataDirectory, const std::vector<std::string>& words);

}  // namespace frettle::cli
