// The pages the system really gives a block for each choice, read back the
// way the tool reads them: natively from the block's mappings, on Windows
// from what VirtualAlloc granted.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/pages.h"

namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;

// Why huge pages cannot be had here; empty when they can be asked for.
std::string hugePagesWithheld() {
#ifdef _WIN32
    switch (readyHugePages()) {
    case HugePageAccess::Ready: return "";
    case HugePageAccess::NotHeld: return "the account lacks the lock-pages privilege";
    case HugePageAccess::NotEnabled: return "the lock-pages privilege could not be enabled";
    case HugePageAccess::Unsupported: return "the system has no large pages";
    }
    return "";
#else
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::stringstream text;
    text << file.rdbuf();
    if (!file) return "transparent huge pages are not offered";
    if (text.str().find("[never]") != std::string::npos)
        return "transparent huge pages are set to never";
    return "";
#endif
}

// What lies on huge pages of a block obtained so and touched as a team's
// thread touches it.
std::uint64_t hugeBytesOf(std::size_t bytes, PageChoice pages) {
    auto* block = static_cast<volatile unsigned char*>(obtainPages(bytes, pages));
    EXPECT_NE(block, nullptr) << bytes;
    if (!block) return 0;
    for (std::size_t at = 0; at < bytes; at += 4096) block[at] = 1;
    auto* held = const_cast<unsigned char*>(block);
    const std::uint64_t huge = hugePageBytes({PageSpan{held, bytes}}, pages);
    releasePages(held, bytes, pages);
    return huge;
}

TEST(Pages, SmallPagesAreNeverHuge) {
    // The system's own choice would make 8 MiB huge where it can.
    for (std::size_t bytes : {std::size_t{4096}, 3 * MIB, 8 * MIB})
        EXPECT_EQ(hugeBytesOf(bytes, PageChoice::Small), 0u) << bytes;
#ifndef _WIN32
    // Nor below a huge page when the system chooses.
    EXPECT_EQ(hugeBytesOf(MIB, PageChoice::System), 0u);
#endif
}

TEST(Pages, HugePagesAreHugeWhereTheSystemOffersThem) {
    const std::string withheld = hugePagesWithheld();
    if (!withheld.empty()) GTEST_SKIP() << withheld;
    // Most of a large block: a busy machine may keep the odd page small.
    const std::uint64_t large = hugeBytesOf(8 * MIB, PageChoice::Huge);
    EXPECT_GE(large, 4 * MIB);
    EXPECT_LE(large, 8 * MIB);
    // Even a block of one base page sits on a huge one, counted as its own bytes.
    EXPECT_EQ(hugeBytesOf(4096, PageChoice::Huge), 4096u);
    // One reading tells a team's blocks together, each only once.
    std::vector<PageSpan> team;
    for (int b = 0; b < 3; ++b) {
        auto* block = static_cast<unsigned char*>(obtainPages(4 * MIB, PageChoice::Huge));
        ASSERT_NE(block, nullptr);
        for (std::size_t at = 0; at < 4 * MIB; at += 4096) block[at] = 1;
        team.push_back({block, 4 * MIB});
    }
    const std::uint64_t together = hugePageBytes(team, PageChoice::Huge);
    EXPECT_GE(together, 6 * MIB);
    EXPECT_LE(together, 12 * MIB);
    for (const PageSpan& span : team)
        releasePages(const_cast<void*>(span.block), span.bytes, PageChoice::Huge);
#ifndef _WIN32
    // And the system's own choice for a large block stays what it was.
    EXPECT_GT(hugeBytesOf(8 * MIB, PageChoice::System), 0u);
#endif
}

}  // namespace
