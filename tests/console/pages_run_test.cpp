// The tool asked for pages of a size: what it readies before measuring,
// what it refuses, and how its lines and records name what the system gave.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "console/report/pages_text.h"
#include "tests/console/tool_run_fixture.h"

namespace {

using PagesRun = ToolRunTest<SteadyMachine>;

// Counts the calls of the four fake checks below. It lives outside the fixture, so its value
// carries over from one test to the next, and a test that wants an exact count must set it to 0
// first.
int readied = 0;
HugePageAccess notHeld() {
    ++readied;
    return HugePageAccess::NotHeld;
}
HugePageAccess notEnabled() {
    ++readied;
    return HugePageAccess::NotEnabled;
}
HugePageAccess unsupported() {
    ++readied;
    return HugePageAccess::Unsupported;
}
HugePageAccess ready() {
    ++readied;
    return HugePageAccess::Ready;
}

// A system that gives what is asked for, and one that keeps huge pages back.
PagesObtained asAsked(PageChoice pages) {
    // The total comes first and the part on huge pages second: a request for huge pages gets 1 MiB
    // of 1 MiB, any other choice 0 of 1 MiB.
    return {1u << 20, pages == PageChoice::Huge ? 1u << 20 : 0u};
}
PagesObtained smallOnly(PageChoice) { return {1u << 20, 0}; }

TEST_F(PagesRun, HugePagesThatCannotBeHadEndTheRunBeforeAnythingIsObtained) {
    const struct {
        HugePageAccess (*access)();
        const char* says;
    } systems[] = {{notHeld, "\"Lock pages in memory\" user right"},
                   {notEnabled, "could not enable it"},
                   {unsupported, "no large pages"}};
    // The sweep names small pages first, and must still be refused before its small series is
    // measured.
    const std::vector<std::vector<std::string>> lines = {{"--pages", "huge", "--cycles", "1"},
                                                         {"--all", "--pages", "huge"},
                                                         {"--test", "latency", "--pages", "huge"},
                                                         {"--sweep", "--pages", "small,huge"}};
    for (const auto& system : systems)
        for (const auto& args : lines) {
            // Without a fresh capture the error lines of earlier runs would pile up, and the count
            // of one would fail from the second run on.
            output = CapturedOutput();
            hugePages = system.access;
            EXPECT_EQ(run(args), EXIT_NO_MEMORY) << args[0];
            EXPECT_TRUE(output.outLines.empty()) << args[0];
            ASSERT_EQ(output.errLines.size(), 1u) << args[0];
            // The expected text comes from the tool's own function, so the next check looks for a
            // phrase written out by hand. Calling access() again raises the counter, which this
            // test does not read.
            EXPECT_EQ(output.errLines[0], "quillory: " + hugePagesRefusal(system.access()));
            EXPECT_NE(output.errLines[0].find(system.says), std::string::npos)
                << output.errLines[0];
            EXPECT_TRUE(team.pagesAsked.empty()) << "no team was started";
            EXPECT_TRUE(team.takePasses().empty());
        }
}

TEST_F(PagesRun, OnlyARunOnHugePagesReadiesThem) {
    // With this check in place, a run that did ready huge pages would be refused, so the exit
    // codes of 0 below say the same as the counter.
    hugePages = notHeld;
    readied = 0;
    EXPECT_EQ(run({"--pages", "small", "--cycles", "1"}), 0);
    EXPECT_EQ(run({"--cycles", "1", "--size", "64K"}), 0);
    // Help and the list measure nothing, so naming huge pages must neither ready them nor fail.
    EXPECT_EQ(run({"--help", "--pages", "huge"}), 0);
    EXPECT_EQ(run({"--list", "--pages", "huge"}), 0);
    EXPECT_EQ(readied, 0);
    hugePages = ready;
    EXPECT_EQ(run({"--pages", "huge", "--cycles", "1"}), 0);
    EXPECT_EQ(readied, 1);
}

TEST_F(PagesRun, EachLineAndRecordNamesThePagesTheSystemGave) {
    team.pagesGiven = asAsked;
    EXPECT_EQ(run({"--pages", "huge", "--cycles", "1"}), 0);
    EXPECT_EQ(team.pagesAsked, std::vector<PageChoice>{PageChoice::Huge});
    ASSERT_FALSE(output.outLines.empty());
    const std::string& line = output.outLines.front();
    EXPECT_NE(line.find("  [1 thread, words, huge pages]"), std::string::npos) << line;
    // The message is evaluated when the check fails, and then there is a first line to show.
    EXPECT_TRUE(output.errLines.empty()) << output.errLines.front();

    output = CapturedOutput();
    EXPECT_EQ(run({"--pages", "small", "--cycles", "1", "--format", "json"}), 0);
    ASSERT_EQ(output.outLines.size(), 3u);
    const auto runRecord = nlohmann::json::parse(output.outLines[0]);
    EXPECT_EQ(runRecord["pages_asked"], nlohmann::json({"small"}));
    // Starts at 1 because record 0 describes the run and holds what was asked; the records after
    // it hold what was given.
    for (std::size_t n = 1; n < 3; ++n) {
        const auto record = nlohmann::json::parse(output.outLines[n]);
        EXPECT_EQ(record["pages"], "small") << output.outLines[n];
        EXPECT_EQ(record["huge_page_fraction"], 0.0) << output.outLines[n];
    }
}

TEST_F(PagesRun, HugePagesTheSystemKeptBackAreSaid) {
    team.pagesGiven = smallOnly;
    // Getting small pages instead is no error: the exit code stays 0, the result line names the
    // real pages, and a note explains the difference.
    EXPECT_EQ(run({"--pages", "huge", "--cycles", "1"}), 0);
    ASSERT_FALSE(output.outLines.empty());
    EXPECT_NE(output.outLines.front().find(", 4 KiB pages]"), std::string::npos);
    ASSERT_FALSE(output.errLines.empty());
    // rfind from position 0 can match at the very start alone, so this is a test for a prefix.
    EXPECT_EQ(output.errLines.front().rfind(
                  "Note: huge pages were asked for, and the system gave 4 KiB pages: ", 0),
              0u)
        << output.errLines.front();
}

TEST(PagesText, TheShareOnHugePagesNamesThePages) {
    // In the 101 MiB row the rest is 1 MiB, less than a 2 MiB huge page, so it still counts as
    // wholly huge. In the last row 4096 bytes of 100 MiB are about 0.004 %, shown as 1 % so that a
    // mix does not read as none.
    const struct {
        PagesObtained obtained;
        const char* text;
        const char* name;
    } cases[] = {{{0, 0}, "", ""},
                 {{100u << 20, 0}, "4 KiB pages", "small"},
                 {{100u << 20, 100u << 20}, "huge pages", "huge"},
                 // A last partial huge page is no mix worth naming.
                 {{101u << 20, 100u << 20}, "huge pages", "huge"},
                 {{100u << 20, 62u << 20}, "huge pages for 62 %", "mixed"},
                 {{100u << 20, 4096}, "huge pages for 1 %", "mixed"}};
    for (const auto& c : cases) {
        EXPECT_EQ(pagesText(c.obtained), c.text) << c.obtained.hugeBytes;
        EXPECT_EQ(pagesName(c.obtained), c.name) << c.obtained.hugeBytes;
    }
    // Only what differs from what was asked is a note.
    EXPECT_EQ(pagesShortfallNote(PageChoice::Huge, {8192, 8192}), "");
    // Leaving the choice to the system asks for nothing in particular, so no answer can fall short
    // of it.
    EXPECT_EQ(pagesShortfallNote(PageChoice::System, {8192, 0}), "");
    EXPECT_EQ(pagesShortfallNote(PageChoice::Huge, {0, 0}), "");
    // The shortfall works in both directions: small pages were asked for and 4096 of 8192 bytes
    // came on huge ones, hence 50 %. The third argument is put in front to say which measurement
    // is meant.
    EXPECT_EQ(pagesShortfallNote(PageChoice::Small, {8192, 4096}, "Latency, 1 thread"),
              "Note: Latency, 1 thread: small pages were asked for, and the system gave huge "
              "pages for 50 %.");
}

}  // namespace
