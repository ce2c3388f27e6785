/*
 * Turns the page choice of a run and the byte counts of what the system gave into words for lines,
 * names for records and a fraction. The asked and obtained sides share the names "small" and
 * "huge", which is what lets pagesShortfallNote find a shortfall by comparing two strings. An
 * empty text stands for nothing to say, so callers test for emptiness before they print.
 */
#include "console/report/pages_text.h"

#include <algorithm>

namespace {

// Huge pages for all but a sliver: a mapping's last partial huge page, or
// the odd 4 KiB page the system kept small, is no mix worth naming.
bool allHuge(const PagesObtained& obtained) {
    // Integer arithmetic: of 1000000 bytes up to 10000 may lie on small pages. Zero bytes would
    // pass as all huge, so callers rule that case out first.
    return obtained.hugeBytes >= obtained.bytes - obtained.bytes / 100;
}

}  // namespace

std::string pagesAskedText(PageChoice pages) {
    switch (pages) {
    case PageChoice::Small: return "small pages";
    case PageChoice::Huge: return "huge pages";
    case PageChoice::System: break;
    }
    return "";
}

std::string pagesAskedName(PageChoice pages) {
    const std::string text = pagesAskedText(pages);
    // Cuts at the first space, so "huge pages" gives "huge"; the wording in pagesAskedText
    // therefore has to keep its first word equal to the record name.
    return text.empty() ? "system" : text.substr(0, text.find(' '));
}

std::string pagesText(const PagesObtained& obtained) {
    if (obtained.bytes == 0) return "";
    if (obtained.hugeBytes == 0) return "4 KiB pages";
    if (allHuge(obtained)) return "huge pages";
    // A mix is never said as none or all.
    const auto percent =
        std::clamp(static_cast<int>(100.0 * hugePageFraction(obtained) + 0.5), 1, 99);
    // A share of 0.3 % would round to 0 and is raised to 1; 61.7 % reads as 62.
    return "huge pages for " + std::to_string(percent) + " %";
}

std::string pagesName(const PagesObtained& obtained) {
    if (obtained.bytes == 0) return "";
    if (obtained.hugeBytes == 0) return "small";
    return allHuge(obtained) ? "huge" : "mixed";
}

double hugePageFraction(const PagesObtained& obtained) {
    // Outside the range of a real share, so that unknown stays apart from no huge pages at all,
    // and 0 / 0 is never computed.
    if (obtained.bytes == 0) return -1;
    return static_cast<double>(obtained.hugeBytes) / static_cast<double>(obtained.bytes);
}

std::string pagesShortfallNote(PageChoice asked, const PagesObtained& obtained,
                               const std::string& whose) {
    const std::string name = pagesName(obtained);
    // "mixed" equals neither asked name, so a partly huge result gives a note whichever was asked;
    // 99.5 % huge counts as "huge" and gives none.
    if (name.empty() || asked == PageChoice::System || name == pagesAskedName(asked)) return "";
    const std::string head = "Note: " + (whose.empty() ? "" : whose + ": ") +
                             pagesAskedText(asked) + " were asked for, and the system gave " +
                             pagesText(obtained);
    // The hint about transparent huge pages only explains missing huge pages, so it is left off
    // here.
    if (asked == PageChoice::Small) return head + ".";
    return head +
           ": transparent huge pages may be off (/sys/kernel/mm/transparent_hugepage/enabled) "
           "or memory too fragmented for them.";
}

std::string hugePagesRefusal(HugePageAccess access) {
    switch (access) {
    case HugePageAccess::NotHeld:
        return "--pages huge needs the \"Lock pages in memory\" user right "
               "(SeLockMemoryPrivilege), which this account does not hold: grant it in "
               "secpol.msc under Local Policies, User Rights Assignment, then sign out and in "
               "again";
    case HugePageAccess::NotEnabled:
        return "--pages huge needs the \"Lock pages in memory\" privilege enabled, and this "
               "process could not enable it: run the tool from an elevated prompt";
    case HugePageAccess::Unsupported: return "--pages huge: this system offers no large pages";
    case HugePageAccess::Ready: break;
    }
    return "";
}
