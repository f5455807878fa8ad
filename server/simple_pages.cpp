/*
 * Answers the fixed administration pages with a one-line message. Shutdown and restart also set
 * PendingAction and ask for the next tick of the one-second timer through the state's EnableTimer,
 * when one is set.
 */
#include "server/simple_pages.h"

#include "server/responses.h"

namespace {

void EnableTimer(TAppState& state) {
    if (state.EnableTimer) state.EnableTimer();
}

}  // namespace

void VersionPage(TAppState& state, TMyHttpConnection& connection, THttpGetFlag& flag) {
    SimpleOut(state, connection, flag, kVersionText);
}

void Shutdown(TAppState& state, TMyHttpConnection& connection, THttpGetFlag& flag) {
    state.RequestHost = connection.Host();
    // A shutdown replaces a pending restart (counting up from -1 would cancel
    // both), and requests after the second change nothing more.
    const std::int32_t old = state.PendingAction;
    // Example: from 0 or from a pending restart (-1) it becomes 1; from 1 or 2 it becomes 2.
    const bool first = old <= kNothingPending;
    state.PendingAction = first ? kStoppedAccepting : kShutdownRequested;
    SimpleOut(state, connection, flag,
              first ? "has stopped accepting connections." : "is Shutting down.");
    EnableTimer(state);
}

void RestartPage(TAppState& state, TMyHttpConnection& connection, THttpGetFlag& flag) {
    SimpleOut(state, connection, flag, "is restarting");
    EnableTimer(state);
    // The restart is marked only after the answer is handed over and the timer has been asked for.
    state.PendingAction = kRestartRequested;
}

void RebuildPage(TAppState& state, TMyHttpConnection& connection, THttpGetFlag& flag,
                 const std::function<void()>& rebuildSearchCache) {
    SimpleOut(state, connection, flag, "Rebuilding search cache. This may take several minutes");
    if (rebuildSearchCache) rebuildSearchCache();
}
