/*
 * Reads the values of --threads, --pin, --kernel and --size into a MachineChoice. The caller asks
 * isMachineFlag first and then calls readMachineFlag; readSizeValue also sets the catalogue index.
 * The readers return false with a one-line error, and change the choice only once a value has
 * passed.
 */
#include "console/cli/machine_options.h"

#include "console/cli/console_text.h"
#include "engine/buffer_size.h"
#include "engine/catalogue.h"
#include "engine/kernel_family.h"

namespace {

// A kernel of the engine's family (whether this machine has it is asked
// later), or auto.
bool knownKernel(const std::string& name) {
    // auto is no entry of allKernels, so it has to be let through by name.
    if (name == "auto") return true;
    for (const PassKernel& kernel : allKernels())
        if (name == kernel.name) return true;
    return false;
}

}  // namespace

int threadCountFromText(const std::string& text) {
    if (text == "all") return ALL_THREADS;
    // Five characters hold more than MAX_THREADS needs and keep the value at or below 99999,
    // within an int.
    if (text.empty() || text.size() > 5) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    // "0" must give -1 here, since ALL_THREADS is itself 0 and the two would otherwise be mixed
    // up.
    return value >= 1 && value <= MAX_THREADS ? value : -1;
}

bool isMachineFlag(const std::string& flag) {
    return flag == "--threads" || flag == "--pin" || flag == "--kernel";
}

bool readMachineFlag(const std::string& flag, const std::string& value, MachineChoice& choice,
                     std::string& error) {
    if (flag == "--threads") {
        const int count = threadCountFromText(value);
        if (count < 0) {
            error = "--threads needs a whole number from 1 to " + std::to_string(MAX_THREADS) +
                    " or all, not " + quotedArgument(value);
            return false;
        }
        choice.threads = count;
    } else if (flag == "--pin") {
        if (value == "cores")
            choice.pin = PinChoice::Cores;
        else if (value == "none")
            choice.pin = PinChoice::None;
        else {
            error = "unknown placement " + quotedArgument(value) + " (cores or none)";
            return false;
        }
    } else {
        // Any flag that is not --threads or --pin lands here, so callers have to check
        // isMachineFlag beforehand.
        if (!knownKernel(value)) {
            error = "unknown kernel " + quotedArgument(value) +
                    " (words, libc, sse2, avx2, avx512, their -prefetch forms, stream or auto)";
            return false;
        }
        choice.kernel = value;
    }
    return true;
}

bool readSizeValue(const std::string& value, int& sizeIndex, MachineChoice& choice,
                   std::string& error) {
    std::uint64_t bytes = 0;
    const std::string quoted = quotedArgument(value);
    switch (parseSizeText(value, bytes)) {
    case SizeParse::Ok: break;
    case SizeParse::Malformed:
        error = "unknown size " + quoted +
                " (megabytes such as 100, or with K, M or G: 64K, 32M, 1.5G)";
        return false;
    case SizeParse::TooSmall: error = "size " + quoted + " is below one 4 KiB page"; return false;
    case SizeParse::NotWholePages:
        error = "size " + quoted + " is not a whole number of 4 KiB pages";
        return false;
    case SizeParse::TooLarge: error = "size " + quoted + " is too large"; return false;
    }
    // The catalogue's sizes stay the dialog's selection, whichever way written.
    for (int i = 0; i < SIZE_COUNT; ++i) {
        // Compares bytes, not spelling, so a catalogue size is recognised in whatever unit it was
        // given.
        if (bytes == bufferBytesFor(SIZE_CHOICES[i].megabytes)) {
            sizeIndex = i;
            // Clears what an earlier --size may have left: after "--size 64K --size 100" the
            // catalogue's size must count again.
            choice.sizeBytes = 0;
            return true;
        }
    }
    // sizeIndex keeps its old value; a sizeBytes other than 0 is what tells that it does not
    // apply.
    choice.sizeBytes = bytes;
    return true;
}
