/*
 * Keeps the connection and download peaks at least as high as the current counts and, when a view
 * is attached, shows each counter as current/max/total plus whether the server is running.
 */
#include "server/app_state.h"

void Updbar(TAppState& state) {
    if (state.DownCurrent > state.DownMax) state.DownMax = state.DownCurrent;
    if (state.ConnCurrent > state.ConnMax) state.ConnMax = state.ConnCurrent;
    if (!state.View) return;
    auto triple = [](std::int32_t a, std::int32_t b, std::int32_t c) {
        return std::to_string(a) + "/" + std::to_string(b) + "/" + std::to_string(c);
    };
    state.View->ShowCounters(triple(state.ConnCurrent, state.ConnMax, state.ConnTotal),
                             triple(state.DownCurrent, state.DownMax, state.DownTotal));
    state.View->ShowStatus(1, state.ServerActive ? "Active http://" + state.RequestHost : "Stopped");
}
