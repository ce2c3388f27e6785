// A dialog template resource read back field by field, classic or extended,
// as the dialog manager reads it to create the window and its controls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct TemplateItem {
    std::wstring className;  // ordinals as the system names them ("Button")
    std::wstring text;       // an ordinal as "#128"
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT units{};  // x, y, width, height in dialog units, as left, top, right, bottom
};

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT units{};  // as in TemplateItem
    std::wstring caption;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring face;
    std::vector<TemplateItem> items;
};

// False when there is no such template in `language` or it cannot be read.
bool readDialogTemplate(HMODULE module, int id, LANGID language, DialogTemplate& out);
