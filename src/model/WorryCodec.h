#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frettle {

class Worry;
using WorryPtr = std::shared_ptr<Worry>;

// The stored form of a worry or an action: a JSON object. Its parser lives in WorryCodec.cpp
// alone, so that no header of the model drags it into the files that use worries.
class StoredObject {
public:
    // An empty object, {}.
    StoredObject();
    // Throws WorryFormatError for text that is not JSON.
    static StoredObject parse(std::string_view json);
    ~StoredObject();
    StoredObject(StoredObject&&) noexcept;
    StoredObject& operator=(StoredObject&&) noexcept;

    // Compact JSON text, members in their stored order.
    std::string json() const;
    // The member names in their stored order (none when it is not an object).
    std::vector<std::string> keys() const;

private:
    friend struct WorryCodec;
    struct Document;
    explicit StoredObject(std::unique_ptr<Document> document);
    std::unique_ptr<Document> _document;
};

// The worries of a stored list, {"worries": [...]}, in stored order; none when the text has no
// "worries" member. Throws WorryFormatError naming what cannot be read (the worry's index
// and member), also for text that is not JSON.
std::optional<std::vector<WorryPtr>> readStoredWorries(std::string_view text);

}  // namespace frettle
