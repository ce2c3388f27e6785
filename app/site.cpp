/*
 * Builds the link and credit texts, choosing the credit's ending by primary language alone.
 */
#include "app/site.h"

std::string linkText() { return std::string("... ") + SITE_HOST; }

std::string creditText(LANGID language) {
    const bool german = PRIMARYLANGID(language) == LANG_GERMAN;
    return std::string("by Calvora, www.calvora.") + (german ? "de" : "com");
}
