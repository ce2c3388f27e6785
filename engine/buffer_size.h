// Buffer sizes of the terminal's runs: any whole number of 4 KiB pages,
// written as "64K", "32M", "1.5G" (binary units) or a bare number of
// megabytes, as the dialog's sizes are.
#pragma once

#include <cstdint>
#include <string>

constexpr std::uint64_t PAGE_BYTES = 4096;
constexpr std::uint64_t KIB = 1024;
constexpr std::uint64_t MIB = KIB * 1024;
constexpr std::uint64_t GIB = MIB * 1024;
// Far beyond any machine; keeps the arithmetic of a count of such buffers whole.
constexpr std::uint64_t MAX_BUFFER_BYTES = std::uint64_t{1} << 50;

enum class SizeParse { Ok, Malformed, TooSmall, NotWholePages, TooLarge };

SizeParse parseSizeText(const std::string& text, std::uint64_t& bytes);

// The shortest text parseSizeText reads back as `bytes`, in K, M or G.
std::string sizeText(std::uint64_t bytes);

// The dialog's rule for any size: at most 10,000 MB a cycle, at least one pass.
std::int64_t passBudgetForBytes(std::uint64_t bytes);
