/*
 * Wraps libsodium for the supervisor password and for equality checks. Passwords become salted
 * Argon2id verifier strings that are checked again with crypto_pwhash_str_verify. Equality of two
 * texts is decided by comparing keyed BLAKE2b digests in fixed time. TCredentialCache keeps keyed
 * digests of user and password pairs that have already passed. Every public function except
 * IsPasswordVerifier calls InitCrypto before it touches libsodium. The keys are drawn at random
 * once per process for comparisons and once per cache object.
 */
#include "config/password_verifier.h"

#include <sodium.h>

#include <cstdint>
#include <stdexcept>

namespace {

// IsPasswordVerifier checks only this prefix and parses nothing more, so a malformed string that
// has the prefix is still called a verifier.
constexpr std::string_view kVerifierMarker = crypto_pwhash_argon2id_STRPREFIX;
constexpr std::size_t kRandomPasswordLength = 16;
// Digits and letters without the ones that are easily confused: 0 O o 1 l I.
constexpr std::string_view kPasswordAlphabet =
    "23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz";

using TDigest = std::array<unsigned char, crypto_generichash_BYTES>;

// The comparison key only has to be unknown to whoever chooses the texts.
const std::array<unsigned char, crypto_generichash_KEYBYTES>& ComparisonKey() {
    // The key is drawn once, on the first call; each process gets a new one.
    static const auto key = [] {
        std::array<unsigned char, crypto_generichash_KEYBYTES> k{};
        randombytes_buf(k.data(), k.size());
        return k;
    }();
    return key;
}

TDigest KeyedHash(std::string_view text) {
    TDigest digest{};
    const auto& key = ComparisonKey();
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(text.data()), text.size(), key.data(),
                       key.size());
    return digest;
}

void HashUpdate(crypto_generichash_state& state, std::string_view text) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.data()),
                              text.size());
}

}  // namespace

void InitCrypto() {
    // A throw leaves the static uninitialised, so the next call tries again.
    static const bool ready = [] {
        if (sodium_init() < 0) throw std::runtime_error("Unable to initialise libsodium");
        return true;
    }();
    static_cast<void>(ready);
}

bool IsPasswordVerifier(std::string_view stored) {
    return stored.starts_with(kVerifierMarker);
}

std::string MakePasswordVerifier(std::string_view password) {
    InitCrypto();
    // crypto_pwhash_str writes a NUL-terminated string of at most crypto_pwhash_STRBYTES, so the
    // string built below stops at that NUL.
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("Out of memory while hashing a password");
    }
    return std::string(out.data());
}

bool VerifyPassword(std::string_view verifier, std::string_view password) {
    // The prefix check comes first, so an empty or plain stored value fails without hashing.
    if (!IsPasswordVerifier(verifier)) return false;
    InitCrypto();
    const std::string terminated(verifier);  // libsodium reads up to a NUL
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

std::string GenerateRandomPassword() {
    InitCrypto();
    std::string password;
    password.reserve(kRandomPasswordLength);
    for (std::size_t i = 0; i < kRandomPasswordLength; ++i) {
        // randombytes_uniform gives an even index in [0, 56), so each of the 16 characters is
        // unbiased.
        password += kPasswordAlphabet[randombytes_uniform(
            static_cast<std::uint32_t>(kPasswordAlphabet.size()))];
    }
    return password;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    InitCrypto();
    // Equal-sized digests hide where, and whether in length, the texts differ.
    const TDigest digestA = KeyedHash(a);
    const TDigest digestB = KeyedHash(b);
    // crypto_verify_32 fits because both digests are crypto_generichash_BYTES (32) long.
    return crypto_verify_32(digestA.data(), digestB.data()) == 0;
}

TCredentialCache::TCredentialCache() {
    InitCrypto();
    // Each cache gets its own key, so its digests are of no use outside this object.
    randombytes_buf(Key_.data(), Key_.size());
}

bool TCredentialCache::Contains(std::string_view user, std::string_view password) const {
    return Known_.contains(Digest(user, password));
}

void TCredentialCache::Remember(std::string_view user, std::string_view password) {
    // Adding the same pair twice leaves one entry, since the digest is the set key.
    Known_.insert(Digest(user, password));
}

void TCredentialCache::Clear() {
    Known_.clear();
}

std::string TCredentialCache::Digest(std::string_view user, std::string_view password) const {
    crypto_generichash_state state;
    // Digest input is the user's length as 8 bytes in host order, then the user, one zero byte and
    // the password.
    crypto_generichash_init(&state, Key_.data(), Key_.size(), crypto_generichash_BYTES);
    // The user's length goes first, so no user/password split can collide with
    // another one, even when a name holds a 0 byte.
    const std::uint64_t userLength = user.size();
    // Example: ("ab", "c") and ("a", "bc") hash the lengths 2 and 1, so they never produce the
    // same input.
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&userLength),
                              sizeof userLength);
    HashUpdate(state, user);
    HashUpdate(state, std::string_view("\0", 1));
    HashUpdate(state, password);
    TDigest digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    // The 32 raw digest bytes, not text, serve as the set key.
    return std::string(digest.begin(), digest.end());
}
