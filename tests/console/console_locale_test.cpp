// The tool's numbers in the user's locale. Each CTest entry runs this program
// with LC_ALL set to one locale; under Wine the Windows locale comes from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/run/console_run.h"
#include "console/cli/console_text.h"
#include "console/sys/interrupt.h"
#include "engine/catalogue.h"
#include "engine/measurement_worker.h"
#include "tests/common/result_line.h"
#include "tests/console/console_fakes.h"

namespace {

// The thousands separator of the locale, or empty for one without expectations.
std::string localeSeparator() {
    // getenv gives null when the variable is unset; that becomes an empty name, hence an empty
    // separator, and the tests skip.
    const char* name = std::getenv("LC_ALL");
    const std::string locale = name ? name : "";
    if (locale == "en_US.UTF-8") return ",";
    if (locale == "de_DE.UTF-8") return ".";
    return "";
}

// Runs the whole tool in this process on the simulated clock and gives back its standard output.
// The stop request and the run flag outlive a call, so both are reset for the next run.
std::vector<std::string> runTool(const std::vector<std::string>& args) {
    clearInterrupt();
    SteadyMachine machine;
    CapturedOutput output;
    ToolContext context{machine, output, "quillory", MachineFacts{}, false};
    EXPECT_EQ(consoleMain(args, context), 0);
    consoleRunFlag() = 0;
    return output.outLines;
}

TEST(ConsoleLocale, TextGroupsTheByteFigureTheLocalesWay) {
    const std::string separator = localeSeparator();
    if (separator.empty()) GTEST_SKIP() << "no expectations for this LC_ALL";
    const std::vector<std::string> lines = runTool({"--cycles", "1"});
    ASSERT_EQ(lines.size(), 2u);
    // parseResultLine accepts only a bare result line, so the label is checked and cut off first.
    const std::string label = testLabelFor(TEST_KINDS[DEFAULT_TEST_INDEX].text);
    ASSERT_EQ(lines[0].rfind(label, 0), 0u) << lines[0];
    const auto line = parseResultLine(lines[0].substr(label.size()), separator);
    ASSERT_TRUE(line) << "not grouped by \"" << separator << "\": " << lines[0];
    // 100 passes of 104,857,600 bytes at 10 ms each make 10,485,760,000 bytes in one second;
    // divided by 1,048,576,000 that is 10.00.
    EXPECT_EQ(line->bytesPerSec, STEADY_100MB_BYTES);
    EXPECT_EQ(line->gbPerSec, 10.0);
    EXPECT_EQ(line->loop, 1);
    // The summary is expected with the same points and commas in both locales; only the cycle
    // line's byte figure follows the user's.
    EXPECT_EQ(lines[1],
              "Summary: Fill Memory on 100 Mega Byte, 1 cycle: min 10.00, median 10.00, max 10.00 "
              "GB / sec. (GB = 1,048,576,000 bytes)");
}

TEST(ConsoleLocale, JsonAndCsvKeepPlainDigits) {
    if (localeSeparator().empty()) GTEST_SKIP() << "no expectations for this LC_ALL";
    const std::vector<std::string> json = runTool({"--cycles", "1", "--format", "json"});
    ASSERT_EQ(json.size(), 3u);
    // The record of the cycle is the second of three lines. Its instruction name comes from the
    // engine, so the test holds whatever that name is.
    EXPECT_EQ(
        json[1],
        "{\"record\":\"cycle\",\"test\":\"Fill Memory\",\"size\":100,\"size_bytes\":104857600,"
        "\"total_bytes\":209715200,\"threads\":1,\"kernel\":\"words\",\"instructions\":\"" +
            std::string(kernelInstruction(Kernel::Fill)) +
            "\",\"pages\":null,\"huge_page_fraction\":null,"
            "\"cycle\":1,\"bytes\":10485760000,\"milliseconds\":1000,\"nanoseconds\":null,"
            "\"bytes_per_second\":10485760000,\"gb_per_second\":10.0,"
            "\"thread_bytes_per_second\":[10485760000],\"bytes_read\":0,"
            "\"bytes_written\":10485760000}");
    // The first two literals join into one header line. A decimal comma would split 10.00 into two
    // fields, and the two commas at the end leave nanoseconds and pages empty where JSON has null.
    const std::vector<std::string> csv{
        "test,size,cycle,bytes,milliseconds,bytes_per_second,size_bytes,gb_per_second,threads,"
        "kernel,total_bytes,nanoseconds,pages",
        "Fill Memory,100,1,10485760000,1000,10485760000,104857600,10.00,1,words,209715200,,"};
    EXPECT_EQ(runTool({"--cycles", "1", "--format", "csv"}), csv);
}

}  // namespace
