// Application-wide state: one instance, owned by the application object and
// touched only on the event loop's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/password_verifier.h"
#include "config/settings.h"
#include "platform/main_view.h"
#include "server/song_list.h"

inline constexpr const char* kVersionText = "v1.00";

enum TPendingAction : std::int32_t {
    kRestartRequested = -1,
    kNothingPending = 0,
    kStoppedAccepting = 1,
    kShutdownRequested = 2,
};

struct TAppState {
    std::string AppDir;  // ends with "/"; every data file lies there
    TSettings Settings;  // with the roots and the address list
    TSongList SongList;  // the search cache
    std::string RequestHost;

    std::int32_t ConnCurrent = 0, ConnMax = 0, ConnTotal = 0;
    std::int32_t DownCurrent = 0, DownMax = 0, DownTotal = 0;

    bool ServerActive = false;
    bool MinimizePending = false;
    bool BuildCacheIfEmpty = false;
    bool CacheRebuilding = false;
    std::int32_t PendingAction = kNothingPending;

    // Supervisor logins that verified since the last ReadIni.
    TCredentialCache VerifiedLogins;

    TMainView* View = nullptr;
    std::function<void()> EnableTimer;  // the one-second timer's next tick
};

// Brings the maxima up to date and refreshes the counters and the status panel.
void Updbar(TAppState& state);
