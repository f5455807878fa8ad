/*
 * Tests the base64 decoder: standard vectors, the skipping of characters outside the alphabet, and
 * the result code and output for each kind of malformed input. Each case starts from a non-empty
 * output string, so every expectation also shows that Decode replaces the output rather than
 * appending to it, even on failure.
 */
#include "server/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// code is the value Decode must return, and decoded is the output it must leave.
struct Case {
    const char* name;
    std::string input;
    int code;
    std::string decoded;
};

TEST(TBase64, DecodeTable) {
    // As the table shows, a count of alphabet characters that is not a multiple of four returns 3
    // with nothing decoded. A pad first or second in a group returns 2, a pad in a group that is
    // not last returns 4, and a letter after a third-place pad returns 5. These keep the bytes of
    // the whole groups before the bad one, as abc before =WJj shows.
    const std::vector<Case> cases = {
        {"empty", "", 0, ""},
        {"credentials", "dXNlcjpwYXNz", 0, "user:pass"},
        {"Aladdin", "QWxhZGRpbjpvcGVuIHNlc2FtZQ==", 0, "Aladdin:open sesame"},
        {"one pad", "YWI=", 0, "ab"},
        {"two pads", "YQ==", 0, "a"},
        {"no pad", "YWJj", 0, "abc"},
        {"RFC f", "Zg==", 0, "f"},
        {"RFC fo", "Zm8=", 0, "fo"},
        {"RFC foo", "Zm9v", 0, "foo"},
        {"RFC foob", "Zm9vYg==", 0, "foob"},
        {"RFC fooba", "Zm9vYmE=", 0, "fooba"},
        {"RFC foobar", "Zm9vYmFy", 0, "foobar"},
        {"plus and slash", "+/+/", 0, "\xFB\xFF\xBF"},
        {"high bytes", "/w==", 0, "\xFF"},
        {"zero byte", "AA==", 0, std::string(1, '\0')},
        {"spaces inside", "dXNl cjpw YXNz", 0, "user:pass"},
        {"line breaks inside", "dXNlcjpw\r\nYXNz\r\n", 0, "user:pass"},
        {"other characters skipped", "dX!Nl-cj.pw*YX_Nz", 0, "user:pass"},
        {"only invalid characters", " \r\n\t!", 0, ""},
        {"11 alphabet characters", "dXNlcjpwYXN", 3, ""},
        {"11 with spaces", "dXNl cjpw YXN", 3, ""},
        {"length 5", "YWJjZ", 3, ""},
        {"single pad", "=", 3, ""},
        {"pad first in group", "=WJj", 2, ""},
        {"pad second in group", "Y=Jj", 2, ""},
        {"pad first in second group", "YWJj=WJj", 2, "abc"},
        {"pad second in second group", "YWJjY=Jj", 2, "abc"},
        {"all pads", "====", 2, ""},
        {"pad third in a non-last group", "YQ==YWJj", 4, "a"},
        {"pad fourth in a non-last group", "YWI=YWJj", 4, "ab"},
        {"pads in the middle after good groups", "Zm9vYQ==Zm9v", 4, "fooa"},
        {"third pad then letter", "YQ=j", 5, "a"},
        {"third pad then letter after good group", "Zm9vYQ=j", 5, "fooa"},
    };
    const TBase64 decoder;
    for (const auto& c : cases) {
        std::string decoded = "previous content";
        EXPECT_EQ(decoder.Decode(c.input, decoded), c.code) << c.name;
        EXPECT_EQ(decoded, c.decoded) << c.name;
    }
}

// The skipping cases above rely on this default.
TEST(TBase64, StripInvalidIsSet) {
    TBase64 decoder;
    EXPECT_TRUE(decoder.StripInvalid);
}

TEST(TBase64, LongCredentialsCutShortFailOrDiffer) {
    // Only 100 characters are read from the header: a longer text cut inside a
    // group fails, one cut at a group's end decodes to a shorter password.
    std::string text = "dXNlcjpwYXNzd29yZA==";
    std::string decoded;
    // Sixteen characters are four whole groups, giving twelve bytes. The seventeenth starts a
    // partial group, so the result is code 3 with an empty output.
    EXPECT_EQ(TBase64().Decode(text.substr(0, 16), decoded), 0);
    EXPECT_EQ(decoded, "user:passwor");
    EXPECT_EQ(TBase64().Decode(text.substr(0, 17), decoded), 3);
    EXPECT_EQ(decoded, "");
}

}  // namespace
