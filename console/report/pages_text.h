// The pages of a run as its lines and records name them: those asked for
// with --pages, those the system gave, and why huge ones cannot be had.
#pragma once

#include <string>

#include "engine/platform/pages.h"

// "small pages", "huge pages"; empty for the system's own choice.
std::string pagesAskedText(PageChoice pages);
// "small", "huge"; "system" for the system's own choice.
std::string pagesAskedName(PageChoice pages);

// What the buffers lie on: "4 KiB pages", "huge pages", "huge pages for
// 62 %"; empty when it is not known.
std::string pagesText(const PagesObtained& obtained);
// The same for records: "small", "huge", "mixed"; empty when not known.
std::string pagesName(const PagesObtained& obtained);
// The share of the bytes on huge pages, from 0 to 1; -1 when not known.
double hugePageFraction(const PagesObtained& obtained);

// A note when the system gave other pages than --pages asked for: "Note:
// huge pages were asked for, and the system gave 4 KiB pages: ...", after
// `whose` ("Latency, 1 thread: ") when given. Empty when it gave them, when
// nothing was asked, or when it is not known.
std::string pagesShortfallNote(PageChoice asked, const PagesObtained& obtained,
                               const std::string& whose = "");

// Why --pages huge cannot run here, and how to make it so; empty when it can.
std::string hugePagesRefusal(HugePageAccess access);
