// What a measured cycle says: its two figures and the result line that
// shows them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/cycle_tally.h"
#include "engine/grouped_number.h"

// A cycle's figures: binary gigabytes per second (bytes per millisecond over
// 2^20), and bytes per second truncated to a whole number.
double gigabytesPerSecond(const CycleTally& tally);
std::uint64_t bytesPerSecond(const CycleTally& tally);

// "10.00 GB / sec. (10,485,760,000 Byte / sec. )  / measuring loop:1"
std::string composeResultLine(const CycleTally& tally, int cycleCount,
                              LocaleSource& locale = userLocale());

// What the result line says when the two buffers cannot be obtained.
std::string noMemoryLine(int sizeIndex);
