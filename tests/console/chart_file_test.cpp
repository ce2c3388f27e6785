/*
 * Checks that a chart replaces its target only as a whole: after open() the old chart is still in
 * place with a temporary file beside it, write() puts the new text there, and a ChartFile
 * destroyed without a write leaves the old one. The fixtures give a test its own directory and a
 * cleared stop request; the tests then read the target back and count leftover temporary files.
 * Other cases cover how paths are quoted and shortened and, outside Windows, links, FIFOs and a
 * full device, where another thread may play the reader or request the stop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "console/cli/console_text.h"
#include "console/report/sweep_chart_file.h"
#include "console/sys/interrupt.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

unsigned long processId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// The two texts differ, so reading the target back tells which chart is in place.
const std::string SVG = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg>new</svg>\n";
const std::string OLD = "<svg>the chart before</svg>\n";

#ifdef _WIN32
// UTF-8 text never needs more UTF-16 units than it has bytes, so text.size() units are enough; the
// returned count then trims the rest. A three-byte CJK character, for example, becomes one unit.
std::wstring wide(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    out.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                                            static_cast<int>(text.size()), &out[0],
                                                            static_cast<int>(out.size()))));
    return out;
}
#endif

// The file's bytes; "(none)" when there is no such file. By its UTF-8 name.
std::string contents(const std::string& path) {
#ifdef _WIN32
    std::FILE* file = _wfopen(wide(path).c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file) return "(none)";
    std::string text;
    char chunk[4096];
    // fread gives 0 only at the end of the data. On a FIFO that is when the writer closes its end,
    // so this function also serves as the reader in the FIFO tests.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    std::fclose(file);
    return text;
}

// Binary mode keeps Windows from turning "\n" into "\r\n", which would make the comparison with
// contents() fail.
void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The temporary files in the test's directory.
int temporaries(const std::string& directory) {
    // `directory` must end in a slash, because the Windows search pattern is appended to it
    // directly.
    int count = 0;
#ifdef _WIN32
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((directory + "*.tmp").c_str(), &found);
    // A search without a match counts as 0. Otherwise the first match is already in `found`, so
    // the loop counts before it asks for the next.
    if (search == INVALID_HANDLE_VALUE) return 0;
    do ++count;
    while (FindNextFileA(search, &found));
    FindClose(search);
#else
    DIR* dir = opendir(directory.c_str());
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) ++count;
    }
    closedir(dir);
#endif
    return count;
}

// `dir` ends in a slash, so tests append names to it directly; `error` receives the message of a
// call that fails.
class ChartFileTest : public ::testing::Test {
protected:
    // A directory of each test's own, and of this process's: ctest runs them
    // side by side, and other builds' runs may share the temporary directory.
    void SetUp() override {
        // The stop request outlives a test, so one left set would end the next test's waits at
        // once.
        clearInterrupt();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = ::testing::TempDir() + "chart_file_" + test->test_suite_name() + "_" + test->name() +
              "_" + std::to_string(processId());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        dir += "/";
        path = dir + "chart.svg";
    }
    void TearDown() override {
        clearInterrupt();
        std::filesystem::remove_all(std::filesystem::u8path(dir));
    }
    std::string dir, path, error;
};

TEST_F(ChartFileTest, TheOldChartStaysUntilTheNewOneIsWhole) {
    put(path, OLD);
    {
        ChartFile chart;
        ASSERT_EQ(chart.open(path, error), ChartStatus::Done) << error;
        EXPECT_EQ(contents(path), OLD);
        EXPECT_EQ(temporaries(dir), 1);
        ASSERT_EQ(chart.write(SVG, error), ChartStatus::Done) << error;
        // Read while `chart` still exists: write() itself must put the new chart in place, not the
        // destructor.
        EXPECT_EQ(contents(path), SVG);
    }
    EXPECT_EQ(temporaries(dir), 0);
}

TEST_F(ChartFileTest, ARunThatEndsWithoutAChartLeavesTheOldOneAndNoTemporaryFile) {
    put(path, OLD);
    {
        ChartFile chart;
        ASSERT_EQ(chart.open(path, error), ChartStatus::Done) << error;
    }
    // Leaving the scope without a write has to discard the temporary file and nothing else.
    EXPECT_EQ(contents(path), OLD);
    EXPECT_EQ(temporaries(dir), 0);
}

TEST_F(ChartFileTest, ADirectoryThatIsNotThereFailsAtOnce) {
    ChartFile chart;
    const std::string missing = dir + "no-such-dir/x.svg";
    EXPECT_EQ(chart.open(missing, error), ChartStatus::Failed);
    // rfind from position 0 tests the beginning only; the system's reason that follows differs
    // between platforms.
    EXPECT_EQ(error.rfind("cannot write the chart to " + quotedPath(missing) + ": ", 0), 0u)
        << error;
    EXPECT_EQ(chart.write(SVG, error), ChartStatus::Failed);
}

TEST_F(ChartFileTest, AnyNameIsWrittenAsGiven) {
    const std::string name = dir + "\xe5\x9b\xbe\xe8\xa1\xa8.svg";  // CJK, in UTF-8
    {
        ChartFile chart;
        ASSERT_EQ(chart.open(name, error), ChartStatus::Done) << error;
        ASSERT_EQ(chart.write(SVG, error), ChartStatus::Done) << error;
    }
    EXPECT_EQ(contents(name), SVG);
}

TEST(TemporaryChartPath, BesideTheTargetNamedForItAndNeverTooLong) {
    const std::string first = temporaryChartPath("dir/keep.svg", "/");
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(dir/\.keep\.svg\.[a-z0-9]{6}\.tmp)")))
        << first;
    // Two calls for one target must not share a name, or two runs could write into the same
    // temporary file.
    EXPECT_NE(first, temporaryChartPath("dir/keep.svg", "/"));
    // The second argument lists the separators. With ':' among them the leading dot goes after
    // "C:", not in front of the drive.
    EXPECT_TRUE(std::regex_match(temporaryChartPath("C:x.svg", "\\/:"),
                                 std::regex(R"(C:\.x\.svg\.[a-z0-9]{6}\.tmp)")));
    // 254 bytes of three-byte characters: cut to a whole character.
    std::string name;
    while (name.size() + 3 <= 254) name += "\xe5\x9b\xbe";
    const std::string cut = temporaryChartPath("d/" + name, "/");
    // "d/" is not part of the name. The loop stops at 84 characters, 252 bytes; the 12 added bytes
    // would make 264, over the usual limit of 255 for a file name, so at most 81 characters (243
    // bytes) can stay.
    EXPECT_LE(cut.size() - 2, 255u);
    EXPECT_EQ((cut.size() - 2 - 12) % 3, 0u) << cut;  // the dots, XXXXXX and ".tmp" aside
}

TEST(QuotedPath, KeepsABackslashAndEscapesWhatATerminalActsOn) {
    EXPECT_EQ(quotedPath("Z:\\nonexist\\x.svg"), "'Z:\\nonexist\\x.svg'");
    // Control characters and bytes outside ASCII are shown as escapes, so the message cannot clear
    // the screen or move the cursor.
    EXPECT_EQ(quotedPath("a\x1b[2J\tb\xc3\xbc"), "'a\\x1B[2J\\tb\\xC3\\xBC'");
    // An argument's backslash is still doubled: '\x1B' typed is not ESC.
    EXPECT_EQ(quotedArgument("\\x1B"), "'\\\\x1B'");
}

#ifndef _WIN32

// All that matters is that this owner is not the user running the test.
constexpr uid_t NOBODY = 65534;

// A shared directory as /tmp is: sticky and writable by everyone.
class SharedDirectory : public ChartFileTest {
protected:
    void SetUp() override {
        ChartFileTest::SetUp();
        shared = dir + "shared";
        ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
        // The umask takes bits away from mkdir's mode (022 turns 0777 into 0755), so chmod sets
        // them exactly, with the sticky bit.
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        // Nothing exists under this name yet: a test puts its own link or FIFO there, while the
        // old chart lies outside the shared directory.
        link = shared + "/chart.svg";
        put(path, OLD);
    }
    std::string shared, link;
};

TEST_F(SharedDirectory, ALinkOfOursIsFollowedAndStaysALink) {
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    ChartFile chart;
    ASSERT_EQ(chart.open(link, error), ChartStatus::Done) << error;
    ASSERT_EQ(chart.write(SVG, error), ChartStatus::Done) << error;
    EXPECT_EQ(contents(path), SVG);
    struct stat entry {};
    // lstat looks at the entry itself; stat would follow the link and report the chart.
    ASSERT_EQ(lstat(link.c_str(), &entry), 0);
    EXPECT_TRUE(S_ISLNK(entry.st_mode));
    EXPECT_EQ(temporaries(shared + "/"), 0);
}

TEST_F(SharedDirectory, ALinkAnotherUserPutThereIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    // lchown changes the owner of the link; chown would give away the chart it points to.
    ASSERT_EQ(lchown(link.c_str(), NOBODY, NOBODY), 0);
    ChartFile chart;
    EXPECT_EQ(chart.open(link, error), ChartStatus::Failed);
    // The message is checked too, so that a failure for some other reason does not pass.
    EXPECT_NE(error.find("not followed"), std::string::npos) << error;
    EXPECT_EQ(contents(path), OLD);
    EXPECT_EQ(temporaries(shared + "/"), 0);
}

TEST_F(SharedDirectory, AFifoAnotherUserPutThereIsNotWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a FIFO to another user needs root";
    ASSERT_EQ(mkfifo(link.c_str(), 0666), 0);
    ASSERT_EQ(lchown(link.c_str(), NOBODY, NOBODY), 0);
    ChartFile chart;
    // No reader ever comes, so an ordinary blocking open for writing would hang here; the refusal
    // has to come first.
    EXPECT_EQ(chart.open(link, error), ChartStatus::Failed);
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

class FifoTarget : public ChartFileTest {
protected:
    void SetUp() override {
        ChartFileTest::SetUp();
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
};

TEST_F(FifoTarget, ItsReaderGetsTheWholeChart) {
    std::string got;
    // Opening a FIFO for reading waits for a writer, so the reader needs a thread of its own.
    std::thread reader([&] { got = contents(path); });
    {
        ChartFile chart;
        ASSERT_EQ(chart.open(path, error), ChartStatus::Done) << error;
        EXPECT_EQ(chart.write(SVG, error), ChartStatus::Done) << error;
    }
    // The chart is destroyed before the join, because the reader finishes only when the write end
    // is closed.
    reader.join();
    EXPECT_EQ(got, SVG);
    struct stat entry {};
    // The FIFO must still be one: a finished file renamed over it would never reach the reader.
    ASSERT_EQ(lstat(path.c_str(), &entry), 0);
    EXPECT_TRUE(S_ISFIFO(entry.st_mode));
}

TEST_F(FifoTarget, AStopEndsTheWaitForAReader) {
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        requestInterrupt(SIGNAL_TERM);
    });
    ChartFile chart;
    // Nobody opens the other end, so only the stop from the second thread can end this wait.
    EXPECT_EQ(chart.open(path, error), ChartStatus::Stopped);
    stopper.join();
}

TEST_F(FifoTarget, AStopEndsAWriteItsReaderHoldsBack) {
    // A reader that opens the FIFO and never reads; it closes it only once
    // the write has ended, so that the write meets no broken pipe.
    int readEnd = -1;
    std::thread reader([&] {
        // This open returns only once a writer has come, so the 300 ms run from when both ends are
        // open and leave time for the write to fill the pipe.
        readEnd = ::open(path.c_str(), O_RDONLY);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        requestInterrupt(SIGNAL_INT);
    });
    ChartFile chart;
    ASSERT_EQ(chart.open(path, error), ChartStatus::Done) << error;
    // 1 MiB of padding is far more than a pipe holds by default (64 KiB on Linux), so the write
    // cannot finish unread.
    EXPECT_EQ(chart.write(SVG + std::string(1 << 20, ' '), error), ChartStatus::Stopped);
    // The join comes first, so that `readEnd` is set before it is closed.
    reader.join();
    ::close(readEnd);
}

TEST(ChartDevice, OneThatTakesNoByteFailsAtOnce) {
    ChartFile chart;
    std::string error;
    // /dev/full can be opened but fails writes with ENOSPC, so open() must find this out before
    // there is a chart to write.
    EXPECT_EQ(chart.open("/dev/full", error), ChartStatus::Failed);
    EXPECT_EQ(error, "cannot write the chart to '/dev/full': " + std::string(strerror(ENOSPC)));
}

#endif

}  // namespace
