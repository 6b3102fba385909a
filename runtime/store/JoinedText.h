#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rt {

// Text stored as one value but handed over in shared pieces that never change: `head`, the
// pieces with `separator` between them, then `tail`. The store's writer joins them on its own
// thread, so the caller pays a pointer per piece instead of a copy of the whole (a list of
// 100,000 worries is 25 MB of JSON).
struct JoinedText {
    std::string head;
    std::string separator;
    std::string tail;
    std::vector<std::shared_ptr<const std::string>> pieces;
    std::size_t size() const;
    std::string join() const;
    // Joins into `out`, reusing its memory: a buffer kept from one write to the next spares
    // faulting in megabytes of fresh pages each time.
    void joinInto(std::string& out) const;
};
using JoinedTextPtr = std::shared_ptr<const JoinedText>;

}  // namespace rt
