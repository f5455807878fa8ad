// The main window without a desktop: prints the server state when it changes,
// notices and messages, each on a line of its own.
#pragma once

#include <ostream>
#include <string>

#include "platform/main_view.h"

class THeadlessView : public TMainView {
public:
    explicit THeadlessView(std::ostream& out) : Out_(out) {}

    void ShowCounters(const std::string& connections, const std::string& downloads) override;
    void ShowStatus(int panel, const std::string& text) override;
    void ShowNotice(const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void Minimize() override {}

    const std::string& Connections() const { return Connections_; }
    const std::string& Downloads() const { return Downloads_; }

private:
    std::ostream& Out_;
    std::string Connections_, Downloads_, Status_;
};
