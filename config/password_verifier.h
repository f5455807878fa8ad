// The supervisor password is stored as a verifier: libsodium's Argon2id string
// ("$argon2id$..."), salted, with the library's interactive limits. A stored
// value without that marker is an old plain password and is turned into a
// verifier when it is read.
//
// MakePasswordVerifier and GenerateRandomPassword throw std::runtime_error when
// libsodium fails (out of memory); the rest never throw.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>

// Initialises libsodium once; every function here calls it.
void InitCrypto();

bool IsPasswordVerifier(std::string_view stored);
std::string MakePasswordVerifier(std::string_view password);
// False for a verifier that is empty or malformed.
bool VerifyPassword(std::string_view verifier, std::string_view password);

// A fresh password for a new installation: 16 letters and digits that are easy
// to read and type.
std::string GenerateRandomPassword();

// Equality that takes the same time wherever the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// Credentials that verified once, kept as keyed hashes (the key is random per
// process), so a logged-in browser does not pay one Argon2 hash per request.
class TCredentialCache {
public:
    TCredentialCache();
    bool Contains(std::string_view user, std::string_view password) const;
    void Remember(std::string_view user, std::string_view password);
    void Clear();

private:
    std::string Digest(std::string_view user, std::string_view password) const;

    std::array<unsigned char, 32> Key_{};
    std::unordered_set<std::string> Known_;
};
