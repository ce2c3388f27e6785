// A dialog built from a template, run modally (or modeless, for tests), with
// a static message table chained to this base's table.
//
// How a dialog class declares its message map:
//
//   class BenchDialog : public winui::Dialog {
//   public:
//       BenchDialog() : Dialog(IDD_MAIN) {}
//   protected:
//       BOOL onInitDialog() override;            // bind controls here
//       void onOk() override {}                  // Enter: stay open
//       const winui::MessageMap* messageMap() const override { return &MAP; }
//   private:
//       bool onSysCommand(WPARAM, LPARAM, LRESULT& result);  // false: default
//       LRESULT onQueryDragIcon(WPARAM, LPARAM);
//       void onInfo();
//       static const winui::MessageEntry ENTRIES[];
//       static const winui::MessageMap MAP;
//   };
//
//   // bench_dialog.cpp: defined as class members, so private handlers are fine.
//   const winui::MessageEntry BenchDialog::ENTRIES[] = {
//       winui::messageEntry<&BenchDialog::onSysCommand>(WM_SYSCOMMAND),
//       winui::messageEntry<&BenchDialog::onQueryDragIcon>(WM_QUERYDRAGICON),
//       winui::commandEntry<&BenchDialog::onInfo>(IDC_SOMETHING),   // BN_CLICKED
//   };
//   const winui::MessageMap BenchDialog::MAP = {&Dialog::MAP, ENTRIES, std::size(ENTRIES)};
//
// Dispatch order: reflection to a bound child control (Control::reflect), this
// class's table, the base tables, then the system's default. IDOK and IDCANCEL
// are in the base table and call the virtual onOk() / onCancel(); IDCANCEL
// also comes for Escape and the close box. Handler results follow the dialog
// return rule in finish().
#pragma once

#include "winui/message_map.h"
#include "winui/window.h"

namespace winui {

class Dialog : public Window {
public:
    explicit Dialog(int resourceId, HWND parent = nullptr);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    virtual ~Dialog();

    // Runs the dialog until endDialog; returns its result, or -1 when the
    // template cannot be loaded. Without a parent the application's main
    // window, if any, becomes the owner.
    INT_PTR runModal();
    // Creates the dialog modeless and returns at once; the caller pumps
    // messages and calls destroy(). False when it could not be created.
    bool createModeless();
    void destroy();

    // During a modal run whose window is still being made, the dialog ends
    // as soon as it is up.
    bool endDialog(INT_PTR result);

    // The table of this class; derived dialogs chain theirs to it.
    static const MessageMap MAP;

protected:
    // WM_INITDIALOG; TRUE lets the system set the focus.
    virtual BOOL onInitDialog() { return TRUE; }
    virtual void onOk();
    virtual void onCancel();

    virtual const MessageMap* messageMap() const { return &MAP; }

    // The dialog return rule: WM_INITDIALOG, WM_CTLCOLOR*, WM_QUERYDRAGICON
    // and the other value-returning messages return `result` directly;
    // everything else returns TRUE with `result` in DWLP_MSGRESULT.
    static INT_PTR finish(HWND window, UINT msg, LRESULT result);

private:
    static INT_PTR CALLBACK dialogProc(HWND window, UINT msg, WPARAM wParam,
                                       LPARAM lParam) noexcept;
    INT_PTR dispatch(UINT msg, WPARAM wParam, LPARAM lParam);

    static const MessageEntry ENTRIES[];

    int templateId;
    HWND parentWindow;
    bool modeless = false;
    bool inModalRun = false;
    bool endPending = false;
    INT_PTR pendingResult = 0;
};

}  // namespace winui
