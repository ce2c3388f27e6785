/*
 * Turns a Selection into the text of result lines, records and failure messages. A sizeIndex of 0
 * or more takes the size's text and megabytes from the catalogue, while a negative one has both
 * worked out from bytes. The dialogs flag decides whether threads, kernel and pages are spoken of
 * at all.
 */
#include "console/run/selection.h"

#include <charconv>

#include "console/cli/console_text.h"
#include "console/report/pages_text.h"
#include "engine/buffer_size.h"
#include "engine/catalogue.h"

std::string Selection::testText() const { return test->label; }

std::string Selection::sizeLabel() const {
    if (sizeIndex >= 0) return sizeChoiceAt(sizeIndex).text;
    const std::string text = sizeText(bytes);
    // The last character of sizeText is the unit, which is split off and spelled out: 64K becomes
    // 64 KiB.
    return text.substr(0, text.size() - 1) + " " + text.back() + "iB";
}

std::string Selection::sizeField() const {
    if (sizeIndex >= 0) return std::to_string(sizeChoiceAt(sizeIndex).megabytes);
    char text[64];
    const double megabytes = static_cast<double>(bytes) / static_cast<double>(MIB);
    // to_chars writes the shortest digits that read back as the same double, with a point in any
    // locale and no terminating null, hence the end pointer. 65536 bytes give 0.0625.
    const auto end = std::to_chars(text, text + sizeof text, megabytes).ptr;
    return std::string(text, end);
}

Selection catalogueSelection(int testIndex, int sizeIndex) {
    Selection selection;
    selection.test = &catalogueTest(testIndex);
    selection.sizeIndex = sizeIndex;
    selection.bytes = bufferBytesFor(sizeChoiceAt(sizeIndex).megabytes);
    selection.kernel = "words";
    selection.instructions = kernelInstruction(testKindAt(testIndex).kernel);
    return selection;
}

std::string differenceSuffix(const Selection& selection) {
    if (selection.dialogs) return "";
    std::string suffix = "  [" + std::to_string(selection.threads) +
                         (selection.threads == 1 ? " thread" : " threads");
    // A test without kernel forms runs the same whatever --kernel says.
    if (selection.test->kernelForms)
        suffix += ", " + selection.kernel + (selection.chosenByTrial ? " (auto)" : "");
    // Only a size outside the catalogue is added to the suffix.
    if (selection.sizeIndex < 0) suffix += ", " + selection.sizeLabel();
    const std::string pages = pagesText(selection.pages);
    if (!pages.empty()) suffix += ", " + pages;
    return suffix + "]";
}

std::string checkFailureLine(const Selection& selection, std::uint64_t offset) {
    const std::string whose = selection.dialogs ? "the destination" : "a thread's destination";
    const std::string kernel = selection.dialogs ? "" : " with the " + selection.kernel + " kernel";
    return "check failed for " + selection.testText() + " on " + selection.sizeLabel() + kernel +
           ": byte " + std::to_string(offset) + " of " + whose +
           " is not what the kernel must have written";
}
