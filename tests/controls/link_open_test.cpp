/*
 * Pins down how a link is opened and how failures are reported, by clicking a label or calling its
 * opening methods directly. The shell is tried first. If its code calls for the fallback, the .htm
 * handler is looked up in the registry, its command is cut at the placeholder, the address is
 * added and the result is run. A click then either marks the link visited or beeps once and shows
 * one message. Nearly all of this runs against the fake, whose lists grow during a test; two tests
 * read the real registry.
 */
#include "controls/link_opener.h"
#include "tests/controls/link_fixture.h"

namespace {

const std::string PREFIX = "Unable to open hyperlink:\n\n";
const std::string URL = "http://www.example.com/";

class LinkOpenTest : public LinkTest {
protected:
    // The base must run first, since it creates the dialog that the label is attached to. The
    // control's text is the address in URL, so that becomes the target.
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_TRUE(link.attach(dialog.hwnd(), IDC_LEFT));
    }
    // The counts cover everything since the lists were last empty, so a test that reports more
    // than once must clear them in between. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void expectOneFailureReport(const std::string& message) {
        ASSERT_EQ(fake.beeps.size(), 1u);
        EXPECT_EQ(fake.beeps[0], static_cast<UINT>(MB_ICONEXCLAMATION));
        ASSERT_EQ(fake.boxTexts.size(), 1u);
        EXPECT_EQ(fake.boxTexts[0], PREFIX + message);
        EXPECT_EQ(fake.boxTypes[0], static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
        EXPECT_FALSE(link.visited);
    }
    // As a member of the derived fixture it is destroyed after TearDown has closed the dialog, but
    // before the fake in the base class, to which it is bound.
    TestLink link{fake};
};

TEST_F(LinkOpenTest, SuccessfulClickShowsTheVisitedColourAtOnce) {
    // Hovering outranks visited when the colour is chosen, so the visited colour can show at once
    // only if the click also ends the hover.
    hover(link);
    ASSERT_EQ(colouring(link).text, link.hoverColour);
    click(link);
    ASSERT_EQ(fake.shellFiles.size(), 1u);
    EXPECT_EQ(fake.shellVerbs[0], "open");
    EXPECT_EQ(fake.shellFiles[0], URL);
    EXPECT_EQ(fake.shellShows[0], SW_SHOW);
    EXPECT_TRUE(link.visited);
    EXPECT_FALSE(link.hovering);
    EXPECT_EQ(colouring(link).text, link.visitedColour);
    EXPECT_TRUE(fake.beeps.empty());
    EXPECT_TRUE(fake.boxTexts.empty());
    EXPECT_TRUE(fake.openedKeys.empty());  // no fallback after a success
}

// The button messages go to the static itself, which produces the notification on its own. Exactly
// one shell call shows that the press and the release together count as one click.
TEST_F(LinkOpenTest, RealMouseClickReachesTheLabelOnce) {
    POINT inside{2, 2};
    SendMessageA(link.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    SendMessageA(link.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
    pump();
    EXPECT_EQ(fake.shellFiles.size(), 1u);
    EXPECT_TRUE(link.visited);
}

// No browser is registered in these cases, so a code that leads to the fallback finds no .htm key
// and the shell's own code is what gets reported.
struct FailureCase {
    const char* name;
    int shellCode;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class LinkFailureTest : public LinkOpenTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LinkFailureTest, BeepsOnceAndExplainsTheCode) {
    click(link);  // a first success, which the failure must undo
    ASSERT_TRUE(link.visited);
    // The first click succeeded and left no beep or box, so the single report expected below
    // belongs to the second.
    fake.shellResult = GetParam().shellCode;
    click(link);
    expectOneFailureReport(GetParam().message);
    EXPECT_EQ(colouring(link).text, link.linkColour);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LinkFailureTest,
    ::testing::Values(
        FailureCase{"CodeIs26SharingViolation", 26, "A sharing violation occurred. "},
        FailureCase{"CodeIs4Unlisted", 4, "Unknown Error (4) occurred."},
        FailureCase{"CodeIsMinus5Negative", -5, "Unknown Error (-5) occurred."},
        // The highest failure code: success is above it.
        FailureCase{"CodeIs32DllNotFound", 32, "The specified dynamic-link library was not found."},
        FailureCase{"CodeIs31NoAssociation", 31,
                    "There is no application associated\nwith the given filename extension."}),
    [](const auto& test) { return std::string(test.param.name); });

// The shell's code compared as unsigned: above 32 is success and skips the
// registry, so a negative code does too (for the click, compared as signed,
// it is no success); 32 is a failure and falls back to the handler.
TEST_F(LinkOpenTest, ShellCodeDecidesTheFallback) {
    const struct {
        int shellCode;
        bool fallback;
    } cases[] = {{-1, false}, {32, true}, {33, false}};
    fake.registerBrowser("browser.exe %1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shellCode);
        fake.openedKeys.clear();
        fake.winExecCommands.clear();
        fake.shellResult = c.shellCode;
        // 33 is what the fake's winExec returns unless told otherwise, so the handler's code
        // replaces the shell's 32. The last case gives 33 as well, but from the shell, and only
        // the untouched registry tells the two apart.
        EXPECT_EQ(link.openTarget(URL, SW_SHOW), c.fallback ? 33 : c.shellCode);
        EXPECT_EQ(fake.openedKeys.empty(), !c.fallback);
        EXPECT_EQ(fake.winExecCommands.size(), c.fallback ? 1u : 0u);
    }
}

// The handler is the registered open command, and command is the exact line expected to be run for
// it.
struct FallbackCase {
    const char* name;
    const char* handler;
    const char* command;
};

void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }

class LinkFallbackTest : public LinkOpenTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(LinkFallbackTest, RunsTheHandlerCutAtItsPlaceholder) {
    fake.shellResult = SE_ERR_NOASSOC;
    fake.registerBrowser(GetParam().handler);
    click(link);
    ASSERT_EQ(fake.winExecCommands.size(), 1u);
    EXPECT_EQ(fake.winExecCommands[0], GetParam().command);
    EXPECT_EQ(fake.winExecShows[0], SW_SHOW);
    // The order matters: the value read from the first key forms the path of the second.
    EXPECT_EQ(fake.openedKeys,
              (std::vector<std::string>{".htm", "htmlfile\\shell\\open\\command"}));
    EXPECT_EQ(fake.keysOpen, 0);
    EXPECT_TRUE(link.visited);
    EXPECT_TRUE(fake.beeps.empty());
}

// The command is cut where the placeholder begins, and a space and the address are added. The
// space before the placeholder survives, hence two spaces in the first three rows and one in the
// last. What follows the placeholder is lost, as -new shows. The quoted form is looked for first,
// so with both forms present the cut falls at the quoted one and the bare %1 stays.
INSTANTIATE_TEST_SUITE_P(
    Handlers, LinkFallbackTest,
    ::testing::Values(FallbackCase{"QuotedPlaceholder", "\"C:\\Browser\\browser.exe\" \"%1\"",
                                   "\"C:\\Browser\\browser.exe\"  http://www.example.com/"},
                      FallbackCase{"BarePlaceholder", "C:\\Browser\\browser.exe -url %1 -new",
                                   "C:\\Browser\\browser.exe -url  http://www.example.com/"},
                      FallbackCase{"QuotedFormFirst", "browser.exe %1 \"%1\"",
                                   "browser.exe %1  http://www.example.com/"},
                      FallbackCase{"NoPlaceholder", "C:\\Browser\\browser.exe -nohome",
                                   "C:\\Browser\\browser.exe -nohome http://www.example.com/"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LinkOpenTest, FailingHandlerReportsWinExecsCode) {
    fake.shellResult = SE_ERR_NOASSOC;
    fake.registerBrowser("browser.exe %1");
    // This is code 2, while the shell gave 31. Once a handler has been tried, its code is the one
    // explained to the user.
    fake.winExecResult = ERROR_FILE_NOT_FOUND;
    click(link);
    ASSERT_EQ(fake.winExecCommands.size(), 1u);
    expectOneFailureReport("The specified file was not found.");
}

// The rows stop the lookup at successive points: the extension is missing, the command key is
// missing, or the command key opens but its value cannot be read.
struct MissingCase {
    const char* name;
    bool classKnown;
    bool commandKnown;
    bool commandReadable;
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class LinkMissingKeyTest : public LinkOpenTest,
                           public ::testing::WithParamInterface<MissingCase> {};

TEST_P(LinkMissingKeyTest, ReportsTheShellsCode) {
    const MissingCase& c = GetParam();
    // Differs from the registry errors the fake can return, so the message shows that the shell's
    // code was kept and no lookup error took its place.
    fake.shellResult = SE_ERR_DDEFAIL;
    if (c.classKnown) fake.classes[".htm"] = "htmlfile";
    if (c.commandKnown) fake.classes["htmlfile\\shell\\open\\command"] = "browser.exe %1";
    if (!c.commandReadable) fake.unreadable.insert("htmlfile\\shell\\open\\command");
    click(link);
    EXPECT_TRUE(fake.winExecCommands.empty());
    // In the unreadable case the key was opened before the read failed, so it has to be closed on
    // that path too.
    EXPECT_EQ(fake.keysOpen, 0);
    expectOneFailureReport("The DDE transaction failed.");
}

INSTANTIATE_TEST_SUITE_P(Registry, LinkMissingKeyTest,
                         ::testing::Values(MissingCase{"NoHtmClass", false, false, true},
                                           MissingCase{"NoOpenCommand", true, false, true},
                                           MissingCase{"UnreadableCommand", true, false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// The command buffer holds 520 characters with its terminator.
TEST_F(LinkOpenTest, CommandThatJustFitsIsRun) {
    const std::string url = "http://www.example.com/" + std::string(277, 'a');  // 300 characters
    const std::string handler = "C:\\b.exe " + std::string(209, 'x');           // 218 characters
    // 218 for the handler, 1 for the space, 300 for the address and 1 for the terminator make 520.
    // The handler alone also fits the 260-character registry buffer, so the command buffer is the
    // limit being tested.
    ASSERT_EQ(handler.size() + 1 + url.size() + 1, LINK_COMMAND_CAPACITY);
    fake.shellResult = SE_ERR_NOASSOC;
    fake.registerBrowser(handler);
    EXPECT_EQ(link.openTarget(url, SW_SHOW), 33);
    ASSERT_EQ(fake.winExecCommands.size(), 1u);
    EXPECT_EQ(fake.winExecCommands[0], handler + " " + url);
}

TEST_F(LinkOpenTest, CommandTooLongForItsBufferIsRefused) {
    const std::string url = "http://www.example.com/" + std::string(277, 'a');
    // 219 + 1 + 300 + 1 = 521. The command is refused whole rather than cut short, and the click
    // reports the shell's code 31.
    const std::string handler = "C:\\b.exe " + std::string(210, 'x');  // one too many
    fake.shellResult = SE_ERR_NOASSOC;
    fake.registerBrowser(handler);
    link.setTarget(url);
    click(link);
    EXPECT_TRUE(fake.winExecCommands.empty());
    expectOneFailureReport(
        "There is no application associated\nwith the given filename extension.");
}

// Handlers and addresses many times the buffers' size: nothing is run, the
// click ends in the one failure report, and the label can be clicked again.
TEST_F(LinkOpenTest, FarTooLongCommandsAreNeverRun) {
    struct Case {
        const char* name;
        std::string handler;
        std::string url;
    };
    // The two cases fail at different stages. The first handler is too long to be read from the
    // registry; the second is read without trouble, but the address makes the finished command too
    // long.
    const Case cases[] = {
        {"HandlerFarBeyondTheReadBuffer", "C:\\b.exe " + std::string(20000, 'x') + " \"%1\"", URL},
        {"AddressFarBeyondTheCommandBuffer", "C:\\b.exe \"%1\"", URL + std::string(20000, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round ends in its own report, and the helper expects exactly one in the lists.
        fake.beeps.clear();
        fake.boxTexts.clear();
        fake.boxTypes.clear();
        fake.shellResult = SE_ERR_NOASSOC;
        fake.registerBrowser(c.handler);
        link.setTarget(c.url);
        click(link);
        EXPECT_TRUE(fake.winExecCommands.empty());
        expectOneFailureReport(
            "There is no application associated\nwith the given filename extension.");
        EXPECT_EQ(fake.keysOpen, 0);
    }
}

// The real registry with a value far longer than the read buffer.
TEST(LinkRegistry, RealRegistryRefusesAValueLongerThanTheBuffer) {
    const char* subkey = "Software\\Classes\\.quillory-test-long-handler";
    HKEY key = nullptr;
    // Keys under Software\\Classes in the machine hive also appear under HKEY_CLASSES_ROOT, which
    // is where the label looks. Creating one needs the right to write there, and the test stops
    // here without it.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const std::string value(20000, 'v');
    const LONG set =
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
    ASSERT_EQ(set, ERROR_SUCCESS);

    LinkLabel link;
    std::string out = "untouched";
    const LONG read = link.readClassesKey(".quillory-test-long-handler", out);
    // Deleted before the results are checked, so a failed check does not leave the key behind.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, subkey);
    EXPECT_EQ(read, ERROR_MORE_DATA);
    EXPECT_EQ(out, "untouched");
}

// The output may change only on success, so a caller can keep a previous value in it. The string
// carries over from step to step: it is "untouched" until .htm is read and "htmlfile" after that.
TEST_F(LinkOpenTest, ReadClassesKeyReturnsErrorsAndLeavesTheOutputAlone) {
    std::string out = "untouched";
    EXPECT_EQ(link.readClassesKey(".missing", out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(out, "untouched");
    fake.unreadable.insert(".locked");
    EXPECT_EQ(link.readClassesKey(".locked", out), ERROR_ACCESS_DENIED);
    EXPECT_EQ(out, "untouched");
    fake.classes[".htm"] = "htmlfile";
    EXPECT_EQ(link.readClassesKey(".htm", out), ERROR_SUCCESS);
    EXPECT_EQ(out, "htmlfile");
    EXPECT_EQ(fake.keysOpen, 0);  // closed after each successful open

    // A value longer than the 260-character buffer is a read error.
    fake.classes[".long"] = std::string(MAX_PATH, 'v');
    // 260 characters need 261 bytes with the terminator, one more than the buffer has.
    EXPECT_EQ(link.readClassesKey(".long", out), ERROR_MORE_DATA);
    EXPECT_EQ(out, "htmlfile");
    // 259 characters and the terminator fill the 260 bytes exactly, the longest value that can be
    // read.
    fake.classes[".fits"] = std::string(MAX_PATH - 1, 'v');
    EXPECT_EQ(link.readClassesKey(".fits", out), ERROR_SUCCESS);
    EXPECT_EQ(out.size(), static_cast<size_t>(MAX_PATH - 1));
}

TEST(LinkRegistry, RealRegistryReportsAMissingKey) {
    // Built without a fake, so the lookup goes to the real registry; no window is needed for it.
    LinkLabel link;
    std::string out = "untouched";
    EXPECT_EQ(link.readClassesKey(".quillory-no-such-extension", out), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(out, "untouched");
}

TEST(LinkReport, EveryCodeHasItsMessage) {
    // The last four rows have no message of their own and must show their number. 33 would be a
    // success when opening, but the report does not judge that. INT_MIN has no positive
    // counterpart in an int, so it checks that the sign is written without negating the number.
    const std::pair<int, const char*> table[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30,
         "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
         "processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {1, "Unknown Error (1) occurred."},
        {33, "Unknown Error (33) occurred."},
        {-2, "Unknown Error (-2) occurred."},
        {INT_MIN, "Unknown Error (-2147483648) occurred."},
    };
    FakeLinkSystem fake;
    LinkLabel link(fake);
    for (const auto& [code, message] : table) {
        SCOPED_TRACE(code);
        // Emptied for each code, so that index 0 is always the message of the current row.
        fake.boxTexts.clear();
        link.reportOpenError(code);
        ASSERT_EQ(fake.boxTexts.size(), 1u);
        EXPECT_EQ(fake.boxTexts[0], PREFIX + message);
    }
    EXPECT_TRUE(fake.beeps.empty());  // the beep belongs to the click
}

}  // namespace
