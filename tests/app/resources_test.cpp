// The resources as the program sees them at run time: what the resource
// compiler made of the script, not what the script says.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "res/resource.h"

namespace {

HMODULE self() { return GetModuleHandleA(nullptr); }

TEST(Resources, MenuTextKeepsItsUmlautAsCodePage1252) {
    wchar_t wide[64] = {};
    ASSERT_GT(LoadStringW(self(), IDS_INFO_MENU, wide, 64), 0);
    EXPECT_EQ(std::wstring(wide), L"Inf&o \u00fcber Quillory...");

    if (GetACP() == 1252) {
        char ansi[64] = {};
        ASSERT_GT(LoadStringA(self(), IDS_INFO_MENU, ansi, sizeof ansi), 0);
        EXPECT_EQ(std::string(ansi),
                  "Inf&o \xfc"
                  "ber Quillory...");
    }
}

TEST(Resources, DialogsAndStringsAreGerman) {
    const WORD german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    EXPECT_NE(FindResourceExA(self(), RT_DIALOG, MAKEINTRESOURCEA(IDD_MAIN), german), nullptr);
    EXPECT_NE(FindResourceExA(self(), RT_DIALOG, MAKEINTRESOURCEA(IDD_INFO), german), nullptr);
    // Strings live in blocks of 16: block 101 / 16 + 1.
    EXPECT_NE(FindResourceExA(self(), RT_STRING, MAKEINTRESOURCEA(IDS_INFO_MENU / 16 + 1), german),
              nullptr);
}

#pragma pack(push, 2)
struct IconDirEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(Resources, IconHasA32AndA16ImageOf256Colours) {
    HRSRC group = FindResourceA(self(), MAKEINTRESOURCEA(IDI_APP), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const WORD*>(LockResource(LoadResource(self(), group)));
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir[2], 2);
    const auto* entries = reinterpret_cast<const IconDirEntry*>(dir + 3);
    EXPECT_EQ(entries[0].width, 32);
    EXPECT_EQ(entries[1].width, 16);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[i].bitCount, 8) << i;
        EXPECT_EQ(entries[i].height, entries[i].width) << i;
    }
    EXPECT_NE(LoadIconA(self(), MAKEINTRESOURCEA(IDI_APP)), nullptr);
}

std::string versionValue(const std::string& path, const char* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return "<no version record>";
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return "<unreadable>";
    void* value = nullptr;
    UINT length = 0;
    const std::string key = std::string("\\StringFileInfo\\040704B0\\") + name;
    if (!VerQueryValueA(block.data(), key.c_str(), &value, &length)) return "<missing>";
    return length ? std::string(static_cast<const char*>(value)) : std::string();
}

std::string modulePath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

TEST(Resources, VersionRecordStrings) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"CompanyName", ""},
        {"FileDescription", "MFC-Anwendung Quillory"},
        {"FileVersion", "1, 0, 0, 1"},
        {"InternalName", "Quillory"},
        {"LegalCopyright", "Copyright (C) 2026 Calvora"},
        {"LegalTrademarks", ""},
        {"OriginalFilename", "Quillory.EXE"},
        {"ProductName", "Anwendung Quillory"},
        {"ProductVersion", "1, 0, 0, 1"},
    };
    const std::string path = modulePath();
    for (const auto& c : cases) EXPECT_EQ(versionValue(path, c.name), c.value) << c.name;
}

TEST(Resources, VersionRecordFixedPartAndTranslation) {
    const std::string path = modulePath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0407);
    EXPECT_EQ(translation[1], 1200);
}

}  // namespace
