/*
 * Tests the user-list administration: reading one field from a posted form body, deciding from the
 * Origin header whether a request comes from another site, rendering the address-list form, and
 * applying a posted form to the settings. ApplyUserListForm is checked both on the in-memory
 * DefAllow and AddressList and on the ini and IP list files it leaves in the temporary AppDir.
 */
#include "admin/user_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/posted_form.h"
#include "admin_test_dir.h"
#include "config/settings.h"
#include "library/text/form_data.h"

namespace {

// The given name matches any field whose name begins with it, case ignored, so deleted answers
// Delete while del does not, and the first match wins. A plus becomes a space, %XX is decoded, and
// malformed escapes such as %2x or a lone % stay as written.
TEST(FormFieldValueTest, FindsTheFirstFieldByNamePrefix) {
    const struct {
        const char* Body;
        const char* Name;
        std::string Expected;
    } cases[] = {
        {"allowdef=AllowDef&add=192.168.1.&B1=submit", "allowdef", "AllowDef"},
        {"allowdef=AllowDef&add=192.168.1.&B1=submit", "Add", "192.168.1."},
        {"add=10.0.0.%35", "Add", "10.0.0.5"},
        {"add=a+b%2Bc%2x%", "add", "a b+c%2x%"},
        {"delete=10.0.0.5&delete=10.0.0.6", "Delete", "10.0.0.5"},
        {"DELETE=x", "Delete", "x"},
        {"deleted=x", "Delete", "x"},  // a longer name that begins with the given one
        {"del=x", "Delete", ""},
        {"B1=submit", "add", ""},
        {"add", "add", ""},
        {"", "add", ""},
        {"add=%3Cb%3E%22", "add", "<b>\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormFieldValue(c.Body, c.Name), c.Expected) << c.Body << " / " << c.Name;
}

TEST(CrossSiteTest, OriginMustNameTheRequestsHost) {
    const struct {
        std::vector<std::string> Headers;
        const char* Host;
        bool CrossSite;
    } cases[] = {
        {{"Host: box:8080"}, "box:8080", false},
        {{"Origin: http://box:8080"}, "box:8080", false},
        {{"origin: HTTP://BOX:8080"}, "box:8080", false},
        {{"Origin: http://box"}, "box:80", false},
        {{"Origin: http://box:80"}, "box", false},
        {{"Origin: https://box"}, "box:443", false},
        {{"Origin: http://evil.example"}, "box:8080", true},
        {{"Origin: http://box:8081"}, "box:8080", true},
        {{"Origin: http://box.evil"}, "box", true},
        {{"Origin: null"}, "box", true},
        {{"Origin: http://box:8080"}, "", true},
        {{"Origin: http://box", "Origin: http://evil"}, "box", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCrossSiteRequest(c.Headers, c.Host), c.CrossSite)
            << (c.Headers.empty() ? "" : c.Headers.back()) << " / " << c.Host;
    }
}

class UsersPageTest : public TAdminDirTest {};

TEST_F(UsersPageTest, FormShowsTheMeaningAndTheSavedEntries) {
    State.Settings.ServerName = "Box";
    // Saved entries appear escaped both in each checkbox value and in its label, and the allowing
    // meaning ticks the AllowDef radio.
    Write("iplist.TXT", "10.0.0.\r\n<b>\"x\"&\r\n");
    const std::string page = UsersPageText(State, "box:8080");
    EXPECT_EQ(page,
              "<HTML><head><Title>Box User list</title></head><body><h1>Box User List</h1>"
              "<form method=\"POST\" action=\"http://box:8080\\userlist\" name=\"User list\">"
              "<input type=\"radio\" name=\"allowdef\" Value=\"AllowDef\" checked=True>Allow "
              "acces by all except<input type=\"radio\" name=\"allowdef\" "
              "Value=\"DenyDef\">Deny acces by all except</p>"
              "<input type=\"checkbox\" name=\"delete\" value=\"10.0.0.\">10.0.0.<br>"
              "<input type=\"checkbox\" name=\"delete\" "
              "value=\"&lt;b&gt;&quot;x&quot;&amp;\">&lt;b&gt;&quot;x&quot;&amp;<br>"
              "Add an Ip Address <input type=\"text\" Name=\"add\" size=40><br>"
              "<p><input type=\"submit\" value=\"submit\" name=\"B1\"><input type=\"reset\" "
              "value=\"Clear Form\" name=\"B2\"></p></body></html>");
}

TEST_F(UsersPageTest, DenyMeaningWithoutListOrHost) {
    State.Settings.DefAllow = false;
    // The host goes into the form action escaped; with no saved entries the radio paragraph runs
    // straight into the Add field.
    const std::string page = UsersPageText(State, "\"><script>");
    EXPECT_NE(page.find("action=\"http://&quot;&gt;&lt;script&gt;\\userlist\""), std::string::npos);
    EXPECT_NE(page.find("<input type=\"radio\" name=\"allowdef\" Value=\"AllowDef\">Allow acces "
                        "by all except<input type=\"radio\" name=\"allowdef\" Value=\"DenyDef\" "
                        "checked=True>Deny acces by all except</p>Add an Ip Address"),
              std::string::npos)
        << page;
    EXPECT_NE(UsersPageText(State, "").find("action=\"http://\\userlist\""), std::string::npos);
}

// One post: the list before, the body, the expected meaning and list after, and the expected
// content of the IP list file.
struct TPostCase {
    const char* Name;
    std::vector<std::string> Before;
    std::string Body;
    bool DefAllow;
    std::vector<std::string> After;
    const char* ListFile;  // nullptr: the list file is not written
};

class UserListPostTest : public TAdminDirTest {};

TEST_F(UserListPostTest, AppliesTheMeaningAnAdditionAndARemoval) {
    // Deleting needs an exact match, so 10.0.0. removes nothing and the list file is then not
    // written. Only the first delete field counts, every copy of its entry goes, an added value is
    // kept untrimmed, and adding and deleting the same address in one post ends with an empty list
    // written out.
    const TPostCase cases[] = {
        {"meaning alone", {"10.0.0.5"}, "allowdef=DenyDef", false, {"10.0.0.5"}, nullptr},
        {"no meaning field means deny", {}, "B1=submit", false, {}, nullptr},
        {"add",
         {},
         "allowdef=AllowDef&add=192.168.1.&B1=submit",
         true,
         {"192.168.1."},
         "192.168.1.\r\n"},
        {"add percent-encoded",
         {"1.1.1."},
         "allowdef=AllowDef&add=10.0.0.%35",
         true,
         {"1.1.1.", "10.0.0.5"},
         "1.1.1.\r\n10.0.0.5\r\n"},
        {"add untrimmed", {}, "allowdef=AllowDef&add=+x+", true, {" x "}, " x \r\n"},
        {"delete every copy",
         {"10.0.0.5", "10.0.0.6", "10.0.0.5"},
         "allowdef=AllowDef&delete=10.0.0.5",
         true,
         {"10.0.0.6"},
         "10.0.0.6\r\n"},
        {"first ticked box only",
         {"10.0.0.5", "10.0.0.6"},
         "allowdef=AllowDef&delete=10.0.0.5&delete=10.0.0.6",
         true,
         {"10.0.0.6"},
         "10.0.0.6\r\n"},
        {"delete the last entry", {"10.0.0.5"}, "allowdef=AllowDef&delete=10.0.0.5", true, {}, ""},
        {"delete matching nothing",
         {"10.0.0.5"},
         "allowdef=AllowDef&delete=10.0.0.",
         true,
         {"10.0.0.5"},
         nullptr},
        {"add and delete the same",
         {},
         "allowdef=AllowDef&delete=9.9.9.9&add=9.9.9.9",
         true,
         {},
         ""},
        {"entry with markup",
         {"<b>\"1\"", "2.2.2.2"},
         "allowdef=AllowDef&delete=%3Cb%3E%221%22",
         true,
         {"2.2.2.2"},
         "2.2.2.2\r\n"},
    };
    for (const auto& c : cases) {
        // Both files are removed and DefAllow is set to the opposite of the expected value, so
        // each case shows only what this one call decided and wrote.
        std::filesystem::remove(State.AppDir + kIniFileName);
        std::filesystem::remove(State.AppDir + kIpListFileName);
        State.Settings.DefAllow = !c.DefAllow;
        State.Settings.AddressList = c.Before;
        ApplyUserListForm(State, c.Body);
        EXPECT_EQ(State.Settings.DefAllow, c.DefAllow) << c.Name;
        EXPECT_EQ(State.Settings.AddressList, c.After) << c.Name;
        // The ini file is written on every post, even when the list is left unchanged.
        EXPECT_NE(Read(kIniFileName).find(c.DefAllow ? "DefAllow=1\r\n" : "DefAllow=0\r\n"),
                  std::string::npos)
            << c.Name;
        if (c.ListFile) {
            EXPECT_EQ(Read(kIpListFileName), c.ListFile) << c.Name;
        } else {
            EXPECT_FALSE(Exists(kIpListFileName)) << c.Name;
        }
    }
}

// Applying the form writes the other settings too, so reading the ini back returns the server name
// and folder unchanged along with the new address.
TEST_F(UserListPostTest, SavedSettingsReadBackTheSame) {
    State.Settings.ServerName = "Box";
    State.Settings.DocDir = "/srv/music";
    ApplyUserListForm(State, "allowdef=DenyDef&add=10.0.0.7");
    TSettings reread;
    ReadIni(State.AppDir, reread);
    EXPECT_FALSE(reread.DefAllow);
    EXPECT_EQ(reread.ServerName, "Box");
    EXPECT_EQ(reread.DocDir, "/srv/music");
    EXPECT_EQ(reread.AddressList, std::vector<std::string>{"10.0.0.7"});
}

}  // namespace
