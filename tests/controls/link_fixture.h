// The link tests' fixture: a visible test dialog, a label attached to one of
// its statics, a fake of the outside world, and a message pump.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/link_label.h"
#include "tests/controls/link_test_resource.h"
#include "winui/dialog.h"

class FakeLinkSystem : public LinkSystem {
public:
    int shellResult = 42;
    UINT winExecResult = 33;
    std::map<std::string, std::string> classes;  // HKEY_CLASSES_ROOT subkey -> default value
    std::set<std::string> unreadable;            // opens, but its value cannot be read

    std::vector<std::string> shellFiles;
    std::vector<std::string> shellVerbs;
    std::vector<int> shellShows;
    std::vector<std::string> openedKeys;
    std::vector<std::string> winExecCommands;
    std::vector<int> winExecShows;
    std::vector<UINT> beeps;
    std::vector<std::string> boxTexts;
    std::vector<UINT> boxTypes;
    int keysOpen = 0;

    int shellExecute(const std::string& verb, const std::string& file, int showCommand) override;
    LONG openClassesKey(const std::string& subkey, HKEY& key) override;
    LONG queryDefaultValue(HKEY key, char* buffer, LONG& size) override;
    void closeKey(HKEY key) override;
    UINT winExec(const std::string& command, int showCommand) override;
    void messageBeep(UINT type) override { beeps.push_back(type); }
    int messageBox(const std::string& text, UINT type) override;

    // The association of a browser whose open command is `command`.
    void registerBrowser(const std::string& command);

private:
    std::vector<std::string> handles;
};

// Opens the label's protected state to the tests.
class TestLink : public LinkLabel {
public:
    using LinkLabel::fitEnabled;
    using LinkLabel::hoverColour;
    using LinkLabel::hovering;
    using LinkLabel::linkColour;
    using LinkLabel::linkCursor;
    using LinkLabel::LinkLabel;
    using LinkLabel::standardFont;
    using LinkLabel::target;
    using LinkLabel::timerId;
    using LinkLabel::tooltip;
    using LinkLabel::underlineFont;
    using LinkLabel::underlineMode;
    using LinkLabel::visited;
    using LinkLabel::visitedColour;
};

struct Colouring {
    COLORREF text;
    int backgroundMode;
    HBRUSH brush;
};

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND item(int id) const { return GetDlgItem(dialog.hwnd(), id); }
    // An item's rectangle in the dialog's client coordinates.
    RECT itemRect(int id) const;
    // The text's extent in the dialog font with underlining.
    SIZE underlinedExtent(const std::string& text) const;

    void pump(DWORD milliseconds = 0);
    // Pumps until `done` holds or about two seconds have passed.
    bool pumpUntil(const std::function<bool()>& done);

    // Moves the pointer; false when messages did not come to carry the new
    // position within the pump's limit.
    bool moveCursor(POINT point);
    void hover(LinkLabel& link);  // pointer onto the label, and the move it causes
    // Pointer far from the label until its timer has ended the hover; false
    // when that did not happen within the pump's limit.
    bool leave(const TestLink& link);
    Colouring colouring(const LinkLabel& link) const;  // the reflected WM_CTLCOLORSTATIC
    HFONT currentFont(const LinkLabel& link) const;
    void click(const LinkLabel& link);  // the STN_CLICKED the parent reflects

    winui::Dialog dialog{IDD_LINK_TEST};
    FakeLinkSystem fake;
    HFONT dialogFont = nullptr;
};
