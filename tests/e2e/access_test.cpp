// The two gates in front of every page: the client address against the
// address list, and the Basic logins with their 401 challenges.
#include <gtest/gtest.h>

#include <optional>

#include "raw_http.h"
#include "server_fixture.h"

namespace {

// The complete 401 answer byte for byte. It has no Content-Length, so the client can only find its
// end when the server closes the connection.
std::string Challenge(const std::string& realm) {
    return "HTTP/1.1 401 Authorization Required\r\nServer: zo3doda/1.0b3\r\n"
           "WWW-Authenticate: Basic realm=\"" +
           realm + "\"\r\nConnection: close\r\nContent-Type: text/html; charset=iso-8859-1\r\n\r\n";
}

struct TAddressCase {
    const char* Name;
    // With DefAllow set, the list names addresses to refuse; without it, the list names the only
    // addresses admitted.
    bool DefAllow;
    const char* IpList;
    bool Served;
};

// Makes gtest print the case name instead of the raw struct bytes.
void PrintTo(const TAddressCase& c, std::ostream* out) {
    *out << c.Name;
}

class AddressCheckTest : public TServerTest, public ::testing::WithParamInterface<TAddressCase> {};

TEST_P(AddressCheckTest, ServesOrRefusesGetHeadAndPost) {
    const TAddressCase& c = GetParam();
    // The settings and the address list are written before Start.
    WriteFile(Root() / "a.txt", "text");
    WriteFile(AppDir.Path() / "IPList.txt", c.IpList);
    Ini.Set("IP", "DefAllow", c.DefAllow ? "1" : "0");
    Start();

    const std::string get = Get("/a.txt");
    const std::string head = Exchange(Port(), "HEAD /a.txt HTTP/1.1\r\n\r\n");
    // Content-Length 4 matches the four bytes of the body "q=ab".
    const std::string post =
        Exchange(Port(), "POST /search HTTP/1.1\r\nContent-Length: 4\r\n\r\nq=ab");
    if (c.Served) {
        EXPECT_EQ(AnswerBody(get), "text");
        EXPECT_EQ(StatusLine(head), "HTTP/1.1 200 OK");
    } else {
        // A refused client gets 404 for every method, including the search post, so it cannot tell
        // that the page exists.
        for (const std::string& answer : {get, head, post})
            EXPECT_EQ(StatusLine(answer), "HTTP/1.1 404 Not Found");
        EXPECT_NE(post.find("The requested URL /search was not found"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AddressCheckTest,
    ::testing::Values(TAddressCase{"DenyListNamesUs", true, "10.0.0.1\r\n127.0.0.1\r\n", false},
                      TAddressCase{"DenyListOfOthers", true, "10.0.0.1\r\n", true},
                      TAddressCase{"AllowListNamesUs", false, "127.0.0.1\r\n", true},
                      TAddressCase{"EmptyAllowList", false, "", false},
                      // A complete address is one machine, not a prefix.
                      TAddressCase{"AllowListCompleteAddressOfAnother", false, "127.0.0.10\r\n",
                                   false},
                      TAddressCase{"AllowListNetworkWithDot", false, "127.0.0.\r\n", true},
                      TAddressCase{"AllowListPrefixWithoutDot", false, "127.0.0\r\n", true},
                      TAddressCase{"BlankLineDeniesEverybody", true, "10.0.0.1\r\n\r\n", false}),
    [](const auto& test) { return std::string(test.param.Name); });

struct TLoginCase {
    const char* Name;
    bool RequirePW;
    const char* AccessUser;
    const char* AccessPW;
    const char* Path;
    // Each line ends in CR LF; the request line adds the blank line that ends the header.
    std::string Credentials;           // header lines sent with the request
    // Holds the realm expected in the 401 challenge, or nullopt when the page must be served.
    std::optional<std::string> Realm;  // the challenge expected, or none: served
};

void PrintTo(const TLoginCase& c, std::ostream* out) {
    *out << c.Name;
}

class LoginTest : public TServerTest, public ::testing::WithParamInterface<TLoginCase> {};

TEST_P(LoginTest, ChallengesOrServes) {
    const TLoginCase& c = GetParam();
    Ini.Set("admin", "RequirePW", c.RequirePW ? "1" : "0")
        .Set("Admin", "AccessUser", c.AccessUser)
        .Set("Admin", "AccessPW", c.AccessPW);
    WriteFile(Root() / "index.html", "home");
    Start();

    TRawClient client(Port());
    // Keep-Alive is asked for, so a close after the challenge comes from the server and not from
    // the request.
    client.Send(std::string("GET ") + c.Path + " HTTP/1.1\r\nConnection: Keep-Alive\r\n" +
                c.Credentials + "\r\n");
    const std::string answer = client.ReadAnswer();
    if (c.Realm) {
        EXPECT_EQ(answer, Challenge(*c.Realm));
        // The challenge has no length line: only the close can end it.
        EXPECT_TRUE(client.ClosedByServer());
    } else {
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    }
}

// A Basic credentials line for the supervisor account, used by several cases.
const std::string kAdmin = BasicLine(kSupervisor, kSupervisorPassword);
const std::string kGuest = BasicLine("guest", "pw");

INSTANTIATE_TEST_SUITE_P(
    Realms, LoginTest,
    ::testing::Values(
        TLoginCase{"ShutdownWithoutLogin", false, "", "", "/_shutdown", "", "shutdown"},
        TLoginCase{"ShutdownWrongPassword", false, "", "", "/_shutdown",
                   BasicLine(kSupervisor, "wrong"), "shutdown"},
        TLoginCase{"ShutdownPasswordOfOtherCase", false, "", "", "/_shutdown",
                   BasicLine(kSupervisor, "S3CRET-PASS"), "shutdown"},
        TLoginCase{"ShutdownWithLogin", false, "", "", "/_shutdown", kAdmin, std::nullopt},
        TLoginCase{"CredentialsLineInLowerCase", false, "", "", "/_shutdown",
                   "authorization: basic " +
                       Base64(std::string(kSupervisor) + ":" + kSupervisorPassword) + "\r\n",
                   std::nullopt},
        TLoginCase{"Base64WithSpacesInside", false, "", "", "/_shutdown",
                   [] {
                       std::string text =
                           Base64(std::string(kSupervisor) + ":" + kSupervisorPassword);
                       // Inserting at 8 before inserting at 4 keeps the first blank where it was
                       // meant to go, since the later insert only shifts what follows it.
                       text.insert(8, " ");
                       text.insert(4, "  ");
                       return "Authorization: Basic " + text + "\r\n";
                   }(),
                   std::nullopt},
        TLoginCase{"RebuildWithoutLogin", false, "", "", "/_rebuild", "", "Rebuild search"},
        TLoginCase{"RebuildWithLogin", false, "", "", "/_rebuild", kAdmin, std::nullopt},
        TLoginCase{"AccessWithoutLogin", true, "guest", "pw", "/", "", "Access"},
        TLoginCase{"AccessWrongPassword", true, "guest", "pw", "/", BasicLine("guest", "PW"),
                   "Access"},
        TLoginCase{"AccessAccountOpensPages", true, "guest", "pw", "/", kGuest, std::nullopt},
        TLoginCase{"SupervisorOpensPages", true, "guest", "pw", "/", kAdmin, std::nullopt},
        TLoginCase{"AccessAccountIsNoSupervisor", true, "guest", "pw", "/_shutdown", kGuest,
                   "shutdown"},
        // An access account left empty must not admit an empty login.
        TLoginCase{"EmptyAccessAccountRefusesEmptyLogin", true, "", "", "/", BasicLine("", ""),
                   "Access"}),
    [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
