/*
 * Seals byte values under a key from a file and keeps them as base64 text in a LocalStore.
 * Loading, saving and removing first go through requireKey(), which has supported() read the key
 * file, or create it when it is absent; once read, the key stays in memory until destruction. A
 * sealed value is a random nonce followed by the ciphertext and its tag. An unusable key raises an
 * error, while a single value that does not open is read as absent.
 */
#include "runtime/store/EncryptedStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/store/DataDirectory.h"
#include "runtime/store/StoreError.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

constexpr std::size_t NONCE_BYTES = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TAG_BYTES = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The header states the key size as a plain number; this stops the build if it ever differs from
// libsodium's.
static_assert(EncryptedStore::KEY_BYTES == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

std::string toBase64(const Bytes& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The encoded length includes the closing zero byte: 3 bytes need a buffer of 5 and leave 4
    // characters after the cut.
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<Bytes> fromBase64(const std::string& text) {
    // The extra 3 bytes cover lengths that are not a multiple of 4, so 8 characters get 9 bytes of
    // room for at most 6 decoded ones.
    Bytes out(text.size() / 4 * 3 + 3);
    std::size_t len = 0;
    // With no end pointer given, libsodium refuses text that has anything left over after the
    // base64, so trailing junk fails the whole decode.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // write() may take only part of the data, so the loop moves on by what was accepted and
        // repeats a call that a signal interrupted.
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

EncryptedStore::EncryptedStore(std::string databasePath, std::string keyPath)
    : _values("encrypted", std::move(databasePath)), _keyPath(std::move(keyPath)) {}

// sodium_memzero is used because a plain memset just before destruction may be optimised away.
EncryptedStore::~EncryptedStore() { sodium_memzero(_key.data(), _key.size()); }

bool EncryptedStore::readKey(int fd) {
    // The checks and the read go through the same descriptor, so they concern one file even if the
    // path is changed meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        _unsupportedReason =
            "cannot inspect the key file " + _keyPath + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(KEY_BYTES)) {
        // Never replaced: a new key would make every sealed value unreadable for good.
        _unsupportedReason = "the key file " + _keyPath + " is damaged (" +
                             std::to_string(st.st_size) + " bytes); it is left as it is";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        ::fchmod(fd, 0600);
        log::warn("encrypted store: the key file {} was readable by others; made private",
                  _keyPath);
    }
    std::size_t got = 0;
    while (got < KEY_BYTES) {
        ssize_t n = ::pread(fd, _key.data() + got, KEY_BYTES - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended early. Bytes already read stay in _key, but _haveKey remains
        // false, so they are not used.
        if (n <= 0) {
            _unsupportedReason = "cannot read the key file " + _keyPath;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool EncryptedStore::supported() {
    // Only success is remembered; after a failure the next call goes through all the steps again.
    if (_haveKey) return true;
    if (sodium_init() < 0) {
        _unsupportedReason = "libsodium could not be initialised";
        return false;
    }
    const std::string dir = DataDirectory::parentOf(_keyPath);
    try {
        DataDirectory::ensure(dir);
    } catch (const StoreError& e) {
        _unsupportedReason = e.what();
        return false;
    }
    int fd = ::open(_keyPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        // A fresh key, written whole under a temporary name and then linked into place, so a
        // crash never leaves a half-written key behind.
        std::array<std::uint8_t, KEY_BYTES> fresh{};
        randombytes_buf(fresh.data(), fresh.size());
        const std::string temp = _keyPath + ".new";
        ::unlink(temp.c_str());
        // O_EXCL insists on a new file, which is why a temporary file left by an interrupted run
        // is unlinked first.
        int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        bool ok = out >= 0 && writeAll(out, fresh.data(), fresh.size()) && ::fsync(out) == 0;
        // Saved before close() and unlink(), which may change errno; it is only used when a step
        // failed.
        int err = errno;
        if (out >= 0) ::close(out);
        sodium_memzero(fresh.data(), fresh.size());
        // link() refuses to replace an existing name, where rename() would overwrite it. EEXIST
        // means another process put its key there first; that key is kept and this one dropped.
        if (ok && ::link(temp.c_str(), _keyPath.c_str()) != 0 && errno != EEXIST) {
            ok = false;
            err = errno;
        }
        ::unlink(temp.c_str());
        if (!ok) {
            _unsupportedReason =
                "cannot create the key file " + _keyPath + ": " + std::strerror(err);
            return false;
        }
        // The fsync above covers the key's bytes, not its name in the folder. If the name were
        // lost in a crash, values sealed under the key could no longer be opened.
        DataDirectory::syncEntries(dir);
        log::debug("encrypted store: new key created in {}", _keyPath);
        // The key is read back from the file instead of taken from memory, so the one in use is
        // the one on disk, whoever created it.
        fd = ::open(_keyPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        _unsupportedReason = "cannot open the key file " + _keyPath + ": " + std::strerror(errno);
        return false;
    }
    _haveKey = readKey(fd);
    ::close(fd);
    if (_haveKey) _unsupportedReason.clear();
    return _haveKey;
}

void EncryptedStore::requireKey(const std::string& action) {
    if (!supported())
        throw StoreError("encrypted store: could not " + action + ": " + _unsupportedReason);
}

std::optional<Bytes> EncryptedStore::load(const std::string& key) {
    requireKey("load '" + key + "'");
    std::optional<StoreValue> stored = _values.load(key);
    if (!stored) return std::nullopt;
    std::optional<Bytes> sealed;
    // A stored value that is not text leaves sealed empty and is handled like one that does not
    // decrypt.
    if (auto text = std::get_if<std::string>(&*stored)) sealed = fromBase64(*text);
    Bytes plain;
    bool opened = false;
    // The nonce takes 24 bytes and the tag 16, so 40 is the shortest valid size and stands for an
    // empty value. The test also keeps the unsigned subtraction below from wrapping round.
    if (sealed && sealed->size() >= NONCE_BYTES + TAG_BYTES) {
        plain.resize(sealed->size() - NONCE_BYTES - TAG_BYTES);
        unsigned long long plainLen = 0;
        opened =
            crypto_aead_xchacha20poly1305_ietf_decrypt(
                plain.data(), &plainLen, nullptr, sealed->data() + NONCE_BYTES,
                sealed->size() - NONCE_BYTES, reinterpret_cast<const unsigned char*>(key.data()),
                key.size(), sealed->data(), _key.data()) == 0;
        plain.resize(static_cast<std::size_t>(plainLen));
    }
    if (!opened) {
        sodium_memzero(plain.data(), plain.size());
        bool kept = false;
        try {
            // Setting the value aside may itself throw; that is only logged, so the caller still
            // gets "absent" and not an error.
            kept = _values.keepAside(key, "does not decrypt");
        } catch (const StoreError& e) {
            log::debug("encrypted store: {}", e.what());
        }
        log::debug("encrypted store: the value under '{}' does not decrypt; read as absent{}", key,
                   kept ? " and kept aside" : "");
        return std::nullopt;
    }
    return plain;
}

void EncryptedStore::save(const std::string& key, const Bytes& value) {
    requireKey("save '" + key + "'");
    Bytes sealed(NONCE_BYTES + value.size() + TAG_BYTES);
    // Each save draws a new nonce, because using one twice under the same key would break the
    // cipher's protection. It is not secret and is stored in front: a 10-byte value becomes 24 +
    // 10 + 16 = 50 bytes.
    randombytes_buf(sealed.data(), NONCE_BYTES);
    unsigned long long sealedLen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + NONCE_BYTES, &sealedLen,
                                               value.data(), value.size(),
                                               reinterpret_cast<const unsigned char*>(key.data()),
                                               key.size(), nullptr, sealed.data(), _key.data());
    sealed.resize(NONCE_BYTES + static_cast<std::size_t>(sealedLen));
    _values.save(key, toBase64(sealed));
}

void EncryptedStore::remove(const std::string& key) {
    // Removing opens no seal, yet it asks for the key and so throws under the same conditions as
    // load() and save().
    requireKey("remove '" + key + "'");
    _values.remove(key);
}

void EncryptedStore::clear() {
    // Sealed values can be cleared even without a key.
    _values.clear();
}

}  // namespace rt
