// A static-text dialog item turned into a web link: link colours, underline
// and hand cursor while hovered, a tooltip with the address, sized to its
// text, and a click that opens the address in the user's browser.
#pragma once

#include <string>

#include "controls/link_system.h"
#include "winui/font.h"
#include "winui/static_control.h"
#include "winui/tooltip.h"

constexpr int LINK_TIMER_ID = 100;
constexpr UINT HOVER_POLL_MS = 100;
constexpr LONG HOVER_REPAINT_BELOW = 10;
constexpr UINT LINK_TOOL_ID = 1;

class LinkLabel : public winui::Static {
public:
    explicit LinkLabel(LinkSystem& system = systemLinkSystem());
    ~LinkLabel() override;

    void setTarget(const std::string& url);
    void setVisited(bool flag);
    // -1: underline while hovering; 1: always; 0: never.
    void setUnderlineMode(int mode);

    void fitToText();
    void loadLinkCursor();
    // The label's own ends of the opener (controls/link_opener.h) on its
    // LinkSystem: a result above 32 is success; 0 or the registry's error.
    int openTarget(const std::string& url, int showCommand);
    LONG readClassesKey(const std::string& subkey, std::string& out);
    void reportOpenError(int code);

protected:
    void onAttach() override;
    void onDestroy() override;
    void preTranslateMessage(const MSG& msg) override;
    const winui::MessageMap* messageMap() const override { return &MAP; }

    COLORREF linkColour = RGB(0, 0, 238);
    COLORREF visitedColour = RGB(85, 26, 139);
    COLORREF hoverColour = RGB(255, 0, 0);
    BOOL hovering = FALSE;
    BOOL visited = FALSE;
    int underlineMode = -1;
    BOOL fitEnabled = TRUE;
    std::string target;
    winui::Font underlineFont;
    winui::Font standardFont;
    HCURSOR linkCursor = nullptr;
    winui::ToolTip tooltip;
    int timerId = LINK_TIMER_ID;

private:
    LRESULT onCtlColor(WPARAM wParam, LPARAM lParam);
    LRESULT onSetCursor(WPARAM wParam, LPARAM lParam);
    bool onMouseMove(WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onTimer(WPARAM wParam, LPARAM lParam, LRESULT& result);
    void onClicked();
    LRESULT onEraseBkgnd(WPARAM wParam, LPARAM lParam);

    LinkSystem& system;

    static const winui::MessageEntry ENTRIES[];
    static const winui::MessageMap MAP;
};
