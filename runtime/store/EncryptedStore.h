#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/store/LocalStore.h"

namespace rt {

using Bytes = std::vector<std::uint8_t>;

// A key–value store of byte values, each sealed with libsodium's XChaCha20-Poly1305 under a
// random key kept in a file that only the owner can read. The key's name is bound into each
// seal, so a value moved under another key does not open. A value that does not open is read
// as absent, kept aside and reported in the debug log.
class EncryptedStore {
public:
    static constexpr std::size_t KEY_BYTES = 32;

    EncryptedStore(std::string databasePath, std::string keyPath);
    ~EncryptedStore();
    EncryptedStore(const EncryptedStore&) = delete;
    EncryptedStore& operator=(const EncryptedStore&) = delete;

    // Whether values can be sealed here: libsodium works and the key file could be read or
    // made. Tried again on every call until it succeeds.
    bool supported();
    // Why not, when not supported.
    const std::string& unsupportedReason() const { return _unsupportedReason; }

    // Throw StoreError when the store is not supported or cannot be read or written.
    std::optional<Bytes> load(const std::string& key);
    void save(const std::string& key, const Bytes& value);
    void remove(const std::string& key);
    void clear();

    const std::string& keyPath() const { return _keyPath; }
    LocalStore& sealedValues() { return _values; }

private:
    void requireKey(const std::string& action);
    bool readKey(int fd);

    LocalStore _values;
    std::string _keyPath;
    std::array<std::uint8_t, KEY_BYTES> _key{};
    bool _haveKey = false;
    std::string _unsupportedReason;
};

}  // namespace rt
