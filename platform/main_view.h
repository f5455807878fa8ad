// What the application shows its owner: the main window's counters, status
// panels and message boxes. The headless view prints them on the terminal; a
// desktop window implements the same interface.
#pragma once

#include <string>

class TMainView {
  public:
    virtual ~TMainView() = default;

    // The two counter labels, "Connections" and "Downloads", as "current/max/total".
    virtual void ShowCounters(const std::string& connections, const std::string& downloads) = 0;
    // Status bar panel 1 (server state) or 2 (version).
    virtual void ShowStatus(int panel, const std::string& text) = 0;
    // A line of information for the owner, such as the address to open.
    virtual void ShowNotice(const std::string& text) = 0;
    // A message box; the view stays usable afterwards.
    virtual void ShowMessage(const std::string& text) = 0;
    // Hides the window into the tray.
    virtual void Minimize() = 0;
};
