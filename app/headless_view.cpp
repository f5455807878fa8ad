#include "app/headless_view.h"

void THeadlessView::ShowCounters(const std::string& connections, const std::string& downloads) {
    // Kept, not printed: a line per request would drown the state changes.
    Connections_ = connections;
    Downloads_ = downloads;
}

// The host behind "Active http://" follows every request; only a change of
// the server's state is worth a line.
void THeadlessView::ShowStatus(int panel, const std::string& text) {
    if (panel != 1) return;
    const std::string state = text.substr(0, text.find(" http://"));
    if (state == Status_) return;
    Status_ = state;
    Out_ << "[status] " << text << std::endl;
}

void THeadlessView::ShowNotice(const std::string& text) { Out_ << text << std::endl; }

void THeadlessView::ShowMessage(const std::string& text) { Out_ << "[message] " << text << std::endl; }
