// The main window: the two lists, Pause, the result line and its label, the
// link and the credit line. Starts the measurement worker at the end of its
// initialisation and answers the worker's BenchPanel calls on the UI thread.
#pragma once

#include <windows.h>

#include <string>

#include "engine/bench_panel.h"
#include "controls/link_label.h"
#include "winui/button.h"
#include "winui/combo_box.h"
#include "winui/dialog.h"
#include "winui/static_control.h"
#include "engine/worker_environment.h"

class BenchDialog : public winui::Dialog, public BenchPanel {
public:
    // The user's language decides the credit line's ending; tests pass another
    // language, and a machine of their own for the worker.
    using LanguageSource = LANGID (*)();

    explicit BenchDialog(HWND parent = nullptr, LanguageSource language = userLanguage,
                         WorkerEnvironment& machine = systemEnvironment());
    ~BenchDialog() override;

    // After the modal run: stops the worker and keeps this object alive until
    // the worker has returned. True when it has; safe to call more than once.
    bool finishWorker();

    HICON icon() const { return appIcon; }

    // BenchPanel, called on the worker thread: each is one synchronous call
    // into a control, served by the UI thread; after the window has gone
    // they fail at once.
    int sizeIndex() override;
    int testIndex() override;
    std::string testText() override;
    void setTestLabel(const std::string& text) override;
    void setResultText(const std::string& text) override;
    bool pauseChecked() override;

    static LANGID userLanguage() { return GetUserDefaultLangID(); }

protected:
    BOOL onInitDialog() override;
    void onOk() override;  // Enter on a list or on Pause: stay open, keep measuring
    void onCancel() override;
    const winui::MessageMap* messageMap() const override { return &MAP; }

    // What the minimised paint asks of the system; tests stand in for both,
    // since the system gives a minimised dialog no client area to look at.
    virtual bool isMinimised() const { return IsIconic(hwnd()) != 0; }
    virtual void drawIcon(HDC dc, int x, int y, HICON icon) { DrawIcon(dc, x, y, icon); }

private:
    bool onSysCommand(WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool onPaint(WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT onQueryDragIcon(WPARAM wParam, LPARAM lParam);

    void fillLists();
    void addInfoMenuEntry();

    winui::Static testLabel;
    winui::Static credit;
    LinkLabel link;
    winui::Button pauseBox;
    winui::ComboBox testCombo;
    winui::ComboBox sizeCombo;
    HICON appIcon;

    LanguageSource language;
    WorkerEnvironment& machine;
    // The information dialog while it is open, so that a Cancel arriving
    // meanwhile (from another program) ends both at once; at most one opens.
    winui::Dialog* openInfo = nullptr;
    bool closing = false;  // a Cancel was taken: no information dialog opens any more

    // The windows the worker talks to, taken before it starts and never
    // cleared: the control objects drop their handles when the windows die,
    // which the worker must not race with.
    struct PanelWindows {
        HWND dialog = nullptr;
        HWND sizeCombo = nullptr;
        HWND testCombo = nullptr;
        HWND testLabel = nullptr;
        HWND pause = nullptr;
    } panel;
    bool workerStarted = false;

    static const winui::MessageEntry ENTRIES[];
    static const winui::MessageMap MAP;
};
