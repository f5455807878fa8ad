/*
 * Tests password verifiers, which are salted argon2id strings, together with the constant-time
 * comparison, the cache of accepted name and password pairs, and the random password generator.
 */
#include "config/password_verifier.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(PasswordVerifierTest, VerifiesOnlyTheRightPassword) {
    const std::string verifier = MakePasswordVerifier("secret");
    // The $argon2id$ prefix is what IsPasswordVerifier looks for, in exactly that case, as the
    // plain-text test below shows.
    EXPECT_TRUE(verifier.starts_with("$argon2id$")) << verifier;
    EXPECT_TRUE(IsPasswordVerifier(verifier));
    EXPECT_TRUE(VerifyPassword(verifier, "secret"));
    EXPECT_FALSE(VerifyPassword(verifier, "Secret"));
    EXPECT_FALSE(VerifyPassword(verifier, "secret "));
    EXPECT_FALSE(VerifyPassword(verifier, ""));
    // Salted: the same password never gives the same stored text.
    EXPECT_NE(MakePasswordVerifier("secret"), verifier);
}

TEST(PasswordVerifierTest, EmptyPasswordStillNeedsItsVerifier) {
    // Even an empty password gets a full verifier, and only such a verifier accepts the empty
    // string.
    const std::string verifier = MakePasswordVerifier("");
    EXPECT_TRUE(VerifyPassword(verifier, ""));
    EXPECT_FALSE(VerifyPassword(verifier, "x"));
}

TEST(PasswordVerifierTest, MalformedVerifiersNeverVerify) {
    const std::string good = MakePasswordVerifier("pw");
    // None of these verifies any password, the empty one included; the last replaces the
    // ten-character $argon2id$ prefix with $argon2i$.
    const std::string cases[] = {
        "",
        "pw",
        "$argon2id$",
        "$argon2id$v=19$m=65536,t=2,p=1$garbage",
        good.substr(0, good.size() - 5),
        " " + good,
        "$argon2i$" + good.substr(10),
    };
    for (const std::string& verifier : cases) {
        EXPECT_FALSE(VerifyPassword(verifier, "pw")) << verifier;
        EXPECT_FALSE(VerifyPassword(verifier, "")) << verifier;
    }
}

TEST(PasswordVerifierTest, PlainTextIsNotTakenForAVerifier) {
    EXPECT_FALSE(IsPasswordVerifier(""));
    EXPECT_FALSE(IsPasswordVerifier("admin"));
    EXPECT_FALSE(IsPasswordVerifier("$argon2i$v=19$m=4096,t=3,p=1$x$y"));
    EXPECT_FALSE(IsPasswordVerifier("$ARGON2ID$"));
}

TEST(PasswordVerifierTest, ConstantTimeEqualsComparesWholeTexts) {
    struct Case {
        std::string A;
        std::string B;
        bool Equal;
    };
    const std::string longText(5000, 'q');
    // Texts of different lengths are unequal, and bytes after an embedded zero byte still count.
    const Case cases[] = {
        {"", "", true},
        {"abc", "abc", true},
        {longText, longText, true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"", "a", false},
        {"abc", "ABC", false},
        {longText, longText + "q", false},
        {std::string("a\0b", 3), std::string("a\0c", 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConstantTimeEquals(c.A, c.B), c.Equal)
            << c.A.substr(0, 10) << "/" << c.B.substr(0, 10);
        // Swapping the arguments must give the same answer.
        EXPECT_EQ(ConstantTimeEquals(c.B, c.A), c.Equal);
    }
}

TEST(CredentialCacheTest, RemembersExactlyTheGivenPairs) {
    TCredentialCache cache;
    EXPECT_FALSE(cache.Contains("admin", "pw"));
    cache.Remember("admin", "pw");
    cache.Remember("guest", "");

    EXPECT_TRUE(cache.Contains("admin", "pw"));
    EXPECT_TRUE(cache.Contains("guest", ""));
    EXPECT_FALSE(cache.Contains("admin", "pw2"));
    EXPECT_FALSE(cache.Contains("Admin", "pw"));
    // Pairs are kept apart by where the name ends, not only by their joined bytes.
    EXPECT_FALSE(cache.Contains("adminp", "w"));  // same bytes, other split
    EXPECT_FALSE(cache.Contains("admi", "npw"));
    EXPECT_FALSE(cache.Contains("guest", std::string_view("\0", 1)));

    // A new cache shares nothing with another one.
    TCredentialCache other;
    EXPECT_FALSE(other.Contains("admin", "pw"));

    // Clear forgets every remembered pair.
    cache.Clear();
    EXPECT_FALSE(cache.Contains("admin", "pw"));
    EXPECT_FALSE(cache.Contains("guest", ""));
}

TEST(CredentialCacheTest, ZeroBytesInNamesDoNotBlurTheSplit) {
    TCredentialCache cache;
    // A zero byte inside the name or password must not let a differently split pair match either.
    cache.Remember("a", std::string_view("b\0c", 3));
    EXPECT_FALSE(cache.Contains(std::string_view("a\0b", 3), "c"));
}

TEST(RandomPasswordTest, SixteenEasyCharactersAndNeverTheSame) {
    // Characters easily confused with one another must never appear.
    const std::string lookAlikes = "0Oo1lI";
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string password = GenerateRandomPassword();
        ASSERT_EQ(password.size(), 16u) << password;
        for (const char c : password) {
            const bool letterOrDigit =
                (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            EXPECT_TRUE(letterOrDigit) << password;
            EXPECT_EQ(lookAlikes.find(c), std::string::npos) << password;
        }
        seen.insert(password);
    }
    // All two hundred draws differ.
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
