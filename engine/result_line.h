// What a measured cycle says: its two figures and the result line that
// shows them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/cycle_tally.h"
#include "engine/grouped_number.h"

// The result line's GB: bytes per millisecond over 2^20, so 1000 x 2^20
// bytes a second.
constexpr double RESULT_LINE_GB = 1048576000.0;

// A cycle's figures: gigabytes per second as the result line counts them,
// and bytes per second truncated to a whole number.
double gigabytesPerSecond(const CycleTally& tally);
std::uint64_t bytesPerSecond(const CycleTally& tally);

// "%.2f" as the Windows C runtime writes it: the exact binary value rounded
// to two decimals, an exact tie away from zero (15.625 gives "15.63", 0.125
// "0.13"; 2.675 lies below its tie in binary and gives "2.67"), and always
// a point as decimal mark. Not finite: as the standard library writes it.
std::string fixedTwoDecimals(double value);

// "10.00 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:1"
std::string composeResultLine(const CycleTally& tally, int cycleCount,
                              LocaleSource& locale = userLocale());

// What the result line says when the two buffers cannot be obtained.
std::string noMemoryLine(int sizeIndex);
