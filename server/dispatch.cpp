/*
 * Receives the HTTP component's get and post events and applies the address, pending-action and
 * login checks in a fixed order. Each GET goes to the first matching row of a route table whose
 * handlers are reached through pointers into TPageRoutes. A POST body is gathered into the
 * connection's buffer over posted-data events and, once complete, goes to the search or user-list
 * handler.
 */
#include "server/dispatch.h"

#include <string_view>

#include "library/text/text_helpers.h"
#include "server/access_control.h"
#include "server/responses.h"
#include "server/simple_pages.h"

namespace {

TMyHttpConnection& My(THttpConnection& connection) {
    return static_cast<TMyHttpConnection&>(connection);
}

// Compares the uppercased tail, so "/Music/Song.Mp3" ends with ".MP3"; the endings passed in must
// be upper case.
bool EndsWithUpper(const std::string& path, std::string_view ending) {
    return UpperAZ(RightChars(path, static_cast<int>(ending.size()))) == ending;
}

// Ordinary pages are refused while a shutdown or restart is pending; the
// administration pages ("/_...") stay reachable.
bool IsAdminPath(const std::string& path) {
    // Example: "/_stats" is administrative, "/search" is not.
    return path.size() >= 2 && path[1] == '_';
}

}  // namespace

void TRequestDispatcher::hServGetDocument(THttpConnection& base, THttpGetFlag& flag) {
    TMyHttpConnection& connection = My(base);
    State_.RequestHost = connection.Host();
    const std::string& peer = connection.PeerAddr();
    std::string path = connection.Path();

    if (!AllowAccess(State_, peer)) {
        flag = THttpGetFlag::NotFound;
        return;
    }
    // HEAD passes the address and access checks and is then answered by the
    // component alone, header only.
    const bool head = connection.Method() == "HEAD";
    // While PendingAction holds anything but kNothingPending, including a pending restart (-1),
    // only "/_..." paths and HEAD requests get further.
    if (!head && State_.PendingAction != kNothingPending && !IsAdminPath(path)) {
        flag = THttpGetFlag::NotFound;
        return;
    }
    if (State_.Settings.RequirePW && !Authenticate(State_, connection, kAccessRealm, flag)) return;
    if (head) return;

    // Logged before the trailing slash is expanded, so the log shows the path as requested.
    if (Routes_.LogAccess) Routes_.LogAccess(connection, path);
    // Example: "/jazz/" becomes "/jazz/index.htm". The first row takes it when FileIsSomewhere
    // finds such a file; otherwise the INDEX.HTM row does.
    if (!path.empty() && path.back() == '/') path += "index.htm";
    Route(path, flag, connection);
    // Runs after every routed GET, whichever row answered or none.
    Updbar(State_);
}

// The route table: the first row whose test holds decides. Built once; the
// generators it points to are filled in by the application.
TRequestDispatcher::TRequestDispatcher(TAppState& state, TPageRoutes& routes)
    : State_(state), Routes_(routes) {
    // The lambdas capture this, and the table keeps pointers to these members and to the
    // TPageRoutes fields, so the dispatcher must stay where it was built. Handlers are read
    // through those pointers at each request, so generators assigned after construction still take
    // effect.
    Version_ = [this](const std::string&, THttpGetFlag& f, TMyHttpConnection& c) {
        VersionPage(State_, c, f);
    };
    Shutdown_ = [this](const std::string&, THttpGetFlag& f, TMyHttpConnection& c) {
        Shutdown(State_, c, f);
    };
    Restart_ = [this](const std::string&, THttpGetFlag& f, TMyHttpConnection& c) {
        RestartPage(State_, c, f);
    };
    Rebuild_ = [this](const std::string&, THttpGetFlag& f, TMyHttpConnection& c) {
        RebuildPage(State_, c, f, Routes_.RebuildSearchCache);
    };
    auto ends = [](std::string_view ending) {
        return [ending](const std::string& p) { return EndsWithUpper(p, ending); };
    };
    auto is = [](std::string_view whole) {
        return [whole](const std::string& p) { return p == whole; };
    };
    RouteTable_ = {
        {[this](const std::string& p) {
             return (EndsWithUpper(p, ".HTM") || EndsWithUpper(p, ".HTML")) &&
                    Routes_.FileIsSomewhere && Routes_.FileIsSomewhere(p);
         },
         &Routes_.GenerateHTML,
         {}},
        {ends("INDEX.HTM"), &Routes_.GenerateIndex, {}},
        {ends("INDEX.HTML"), &Routes_.GenerateIndex, {}},
        {ends(".M3U"), &Routes_.GenerateM3u, {}},
        // A plain substring test on the type list as stored.
        {[this](const std::string& p) {
             // Example: "/a/song.mp3" looks for "MP3" in the type list.
             return State_.Settings.FileTypes.find(UpperAZ(RightChars(p, 3))) != std::string::npos;
         },
         &Routes_.GenerateMP3,
         {}},
        {is("/_log"), &Routes_.GenerateLog, "Serverlogs"},
        {is("/_stats"), &Routes_.GenerateStats, "Serverlogs"},
        {is("/_access"), &Routes_.GenerateAccess, "Serverlogs"},
        {is("/search"), &Routes_.RunSearch, {}},
        {is("/_shutdown"), &Shutdown_, "shutdown"},
        {is("/_restart"), &Restart_, "shutdown"},
        {is("/_users"), &Routes_.GenerateUsers, "UserSets"},
        {is("/_version"), &Version_, {}},
        {is("/_rebuild"), &Rebuild_, "Rebuild search"},
    };
}

void TRequestDispatcher::Route(const std::string& path, THttpGetFlag& flag,
                               TMyHttpConnection& connection) {
    for (const TRoute& route : RouteTable_) {
        if (!*route.Handler || !route.Test(path)) continue;
        // A failed login has already sent the 401 challenge, so the route ends without calling the
        // handler.
        if (!route.Realm.empty() && !Authenticate(State_, connection, route.Realm, flag)) return;
        (*route.Handler)(path, flag, connection);
        return;
    }
    // No row: the flag stays at SendDoc and the component answers with a file.
}

void TRequestDispatcher::hServPostDocument(THttpConnection& base, THttpGetFlag& flag) {
    TMyHttpConnection& connection = My(base);
    if (!AllowAccess(State_, connection.PeerAddr())) {
        flag = THttpGetFlag::NotFound;
        return;
    }
    if (State_.Settings.RequirePW && !Authenticate(State_, connection, kAccessRealm, flag)) return;
    const std::int64_t length = connection.RequestContentLength();
    // The size is checked before the buffer is allocated. The extra byte holds the 0 that lets the
    // body be read as C text.
    if (length > kMaxPostBody) {
        SendErrorPage(connection, flag, "413 Request Entity Too Large");
        return;
    }
    flag = THttpGetFlag::AcceptData;
    connection.PostBuffer.assign(static_cast<std::size_t>(length) + 1, '\0');
    connection.PostBufferSize = static_cast<std::int32_t>(length + 1);
    connection.PostReceived = 0;
    // Without a body no data event would ever complete the request.
    if (length == 0) DispatchBody(connection, flag);
}

void TRequestDispatcher::hServPostedData(THttpConnection& base, int /*error*/) {
    TMyHttpConnection& connection = My(base);
    const std::int64_t remaining = connection.RequestContentLength() - connection.PostReceived;
    // Once the whole body is in, further bytes are read in pieces of up to 255 and dropped.
    if (remaining <= 0) {
        char discard[255];
        connection.Receive(discard, sizeof discard);
        return;
    }
    // Reading at most the remaining count keeps the write, and the 0 byte after it, inside the
    // length-plus-one buffer.
    const std::size_t read =
        connection.Receive(connection.PostBuffer.data() + connection.PostReceived,
                           static_cast<std::size_t>(remaining));
    if (read == 0) return;
    connection.PostReceived += static_cast<std::int32_t>(read);
    connection.PostBuffer[static_cast<std::size_t>(connection.PostReceived)] = '\0';

    // Each received piece logs the path together with all of the body received so far, up to its
    // first 0 byte.
    const std::string text = connection.Path() + " " + std::string(connection.PostBuffer.data());
    if (Routes_.LogAccess) Routes_.LogAccess(connection, text);
    if (Routes_.LogSearch) Routes_.LogSearch(connection, text);

    if (connection.PostReceived == connection.RequestContentLength()) {
        // This event carries no flag, so a local one is handed to the body handlers.
        THttpGetFlag flag = THttpGetFlag::AcceptData;
        DispatchBody(connection, flag);
    }
}

void TRequestDispatcher::DispatchBody(TMyHttpConnection& connection, THttpGetFlag& flag) {
    const std::string& path = connection.Path();
    connection.AwaitAnswer();
    if (path == "/search" && Routes_.DoSearch) {
        Routes_.DoSearch(connection);
        flag = THttpGetFlag::WillSendMyself;
        return;
    }
    if (path == "/userlist" && Routes_.DoUserList) {
        // A failed UserSets login has already sent its challenge; either way the answer is under
        // way.
        if (Authenticate(State_, connection, "UserSets", flag)) Routes_.DoUserList(connection);
        flag = THttpGetFlag::WillSendMyself;
        return;
    }
    // Nobody takes this body: answer rather than leave the client waiting.
    flag = THttpGetFlag::WillSendMyself;
    connection.SendNotFound();
}
