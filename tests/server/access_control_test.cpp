/*
 * Tests the address list, the allow-or-deny decision built on it, and reading Basic credentials
 * from request headers. AddressListed is checked against complete and partial entries, AllowAccess
 * against both values of DefAllow, and BasicCredentials against varied header forms.
 */
#include "server/access_control.h"

#include <gtest/gtest.h>

namespace {

struct TListCase {
    std::vector<std::string> List;
    const char* Address;
    bool Listed;
};

TEST(AddressListed, CompleteAddressesMatchExactlyOthersByPrefix) {
    const TListCase cases[] = {
        {{}, "10.0.0.1", false},
        {{"10.0.0.1"}, "10.0.0.1", true},
        // One machine's entry must not admit its neighbours 10.0.0.10 to .199.
        {{"10.0.0.1"}, "10.0.0.12", false},
        {{"10.0.0.1"}, "10.0.0.100", false},
        {{"192.168.1."}, "192.168.1.7", true},
        {{"192.168.1."}, "192.168.10.7", false},
        {{"192.168.1"}, "192.168.10.7", true},
        {{"192.168.1"}, "192.168.1.7", true},
        {{"192.168.1.7.9"}, "192.168.1.7", false},  // longer than the address
        {{""}, "127.0.0.1", true},                   // a blank line matches everyone
        {{"1.2.3.4", "127.0.0."}, "127.0.0.1", true},
        {{"10.0.0.1 "}, "10.0.0.1", false},  // not four numbers: a prefix that never fits
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressListed(c.List, c.Address), c.Listed)
            << (c.List.empty() ? "(empty)" : c.List[0]) << " vs " << c.Address;
}

// With DefAllow true the list names who is refused; with it false the list names who is admitted.
// An empty list with DefAllow false refuses everyone.
TEST(AllowAccess, ListMeaningFollowsDefAllow) {
    TAppState state;
    state.Settings.AddressList = {"10.0.0."};
    state.Settings.DefAllow = true;
    EXPECT_FALSE(AllowAccess(state, "10.0.0.5"));
    EXPECT_TRUE(AllowAccess(state, "10.0.1.5"));
    state.Settings.DefAllow = false;
    EXPECT_TRUE(AllowAccess(state, "10.0.0.5"));
    EXPECT_FALSE(AllowAccess(state, "10.0.1.5"));
    state.Settings.AddressList.clear();
    EXPECT_FALSE(AllowAccess(state, "10.0.0.5"));
}

// The header name and scheme are matched without case, and blanks inside the encoded text are
// skipped. Only the first Basic line counts, and another scheme or a missing text gives an empty
// result.
TEST(BasicCredentials, TakesTheFirstBasicLine) {
    struct TCase {
        std::vector<std::string> Headers;
        const char* Decoded;
    };
    const TCase cases[] = {
        {{}, ""},
        {{"Host: h", "Authorization: Basic YWRtaW46c2VjcmV0"}, "admin:secret"},
        {{"authorization: basic YWRtaW46c2VjcmV0"}, "admin:secret"},
        {{"Authorization: Basic   YWRt aW46 c2Vj cmV0  "}, "admin:secret"},
        {{"Authorization: Basic YWRtaW46c2VjcmV0", "Authorization: Basic b3RoZXI6eA=="},
         "admin:secret"},
        {{"Authorization: Digest abc"}, ""},
        {{"Authorization: Basic"}, ""},
        // Only 100 characters are read: a longer text is cut and fails to decode.
        {{"Authorization: Basic " + std::string(104, 'Q')}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BasicCredentials(c.Headers), c.Decoded)
            << (c.Headers.empty() ? "(none)" : c.Headers.back());
}

}  // namespace
