// The information dialog of the system menu: the template alone does it all;
// OK and Escape close it. Without a parent it is owned by the main window.
#pragma once

#include "res/resource.h"
#include "winui/dialog.h"

class InfoDialog : public winui::Dialog {
public:
    explicit InfoDialog(HWND parent = nullptr) : Dialog(IDD_INFO, parent) {}
};
