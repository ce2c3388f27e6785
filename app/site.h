// The maker's web presence as the dialog shows it: the link, its target and
// the credit line. The same in every language except the credit's ending.
#pragma once

#include <windows.h>

#include <string>

constexpr const char* SITE_HOST = "www.calvora.com";
constexpr const char* PRODUCT_PAGE = "https://www.calvora.com/quillory/";
constexpr const char* MAIN_TITLE = "Calvora";
constexpr const char* MAIN_TITLE_SUFFIX = "_x32";

// "... www.calvora.com"
std::string linkText();

// "by Calvora, www.calvora." followed by "de" for a German user
// (any sub-language) and "com" for everyone else.
std::string creditText(LANGID language);
