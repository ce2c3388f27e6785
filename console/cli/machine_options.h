// What the terminal measures beyond the dialog's selection: how many
// threads, where they run, which kernel, any buffer size and the read test.
#pragma once

#include <cstdint>
#include <string>

enum class PinChoice { Default, Cores, None };

constexpr int ALL_THREADS = 0;
constexpr int MAX_THREADS = 4096;

struct MachineChoice {
    int threads = 1;                     // ALL_THREADS: one per CPU the process may run on
    PinChoice pin = PinChoice::Default;  // Default: cores when more than one thread
    std::string kernel = "words";
    std::uint64_t sizeBytes = 0;  // 0: the catalogue's size
    bool readTest = false;

    // Exactly what the dialog measures: its worker loop runs it.
    bool isDialogs() const {
        return threads == 1 && pin != PinChoice::Cores && kernel == "words" && sizeBytes == 0 &&
               !readTest;
    }
};

// "all" is ALL_THREADS; a count from 1 to MAX_THREADS, digits only, is
// itself; anything else is -1.
int threadCountFromText(const std::string& text);

// --threads, --pin and --kernel; all take a value.
bool isMachineFlag(const std::string& flag);
// False with `error` set when the value is not one the flag takes.
bool readMachineFlag(const std::string& flag, const std::string& value, MachineChoice& choice,
                     std::string& error);

// --size: a catalogue size gives its index (and sizeBytes 0), any other whole
// number of pages its bytes.
bool readSizeValue(const std::string& value, int& sizeIndex, MachineChoice& choice,
                   std::string& error);
