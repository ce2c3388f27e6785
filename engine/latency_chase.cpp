/*
 * Builds a ring of pointers inside the caller's buffer and walks it, so that each load has to wait
 * for the one before. Linking overwrites the first bytes of each line and covers whole lines only;
 * a shorter tail is left alone. The ring follows from the seed, the line count and the chosen
 * order, so it can be rebuilt exactly. Walking dereferences the stored words directly, which
 * requires a linked buffer aligned for pointers.
 */
#include "engine/latency_chase.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// splitmix64: the same sequence on every platform, unlike the standard
// library's distributions.
std::uint64_t nextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

unsigned char* lineAt(void* buffer, std::size_t line) {
    return static_cast<unsigned char*>(buffer) + line * CHASE_LINE_BYTES;
}

std::size_t readIndex(void* buffer, std::size_t line) {
    std::size_t index;
    std::memcpy(&index, lineAt(buffer, line), sizeof index);
    return index;
}

void writeIndex(void* buffer, std::size_t line, std::size_t index) {
    std::memcpy(lineAt(buffer, line), &index, sizeof index);
}

// Fisher-Yates: j may equal i - 1, so an item can stay in place. An empty or one-item list draws
// no random number.
template <typename T>
void shuffle(std::vector<T>& items, std::uint64_t& state) {
    for (std::size_t i = items.size(); i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(nextRandom(state) % i);
        std::swap(items[i - 1], items[j]);
    }
}

constexpr std::size_t LINES_A_PAGE = CHASE_PAGE_BYTES / CHASE_LINE_BYTES;

// The page-group order, linked as it is drawn: only the page order and one
// visit's lines are held aside, not the whole cycle.
void* linkPageGroups(void* buffer, std::size_t lines, std::uint64_t seed) {
    const std::size_t pages = (lines + LINES_A_PAGE - 1) / LINES_A_PAGE;
    std::vector<std::size_t> pageOrder(pages);
    for (std::size_t page = 0; page < pages; ++page) pageOrder[page] = page;
    std::uint64_t state = seed;
    shuffle(pageOrder, state);
    std::vector<std::size_t> visit;
    visit.reserve(CHASE_GROUP_PAGES * LINES_A_PAGE / CHASE_GROUP_LINE_GAP);
    // `lines` is no valid line number, so it marks that no line has been placed yet.
    std::size_t first = lines, previous = lines;
    // Round 0 takes slots 0, 2, ... 62 of a page and round 1 takes 1, 3, ... 63, so each line is
    // placed exactly once.
    for (std::size_t round = 0; round < CHASE_GROUP_LINE_GAP; ++round) {
        for (std::size_t group = 0; group < pages; group += CHASE_GROUP_PAGES) {
            visit.clear();
            for (std::size_t p = group; p < pages && p < group + CHASE_GROUP_PAGES; ++p)
                for (std::size_t slot = round; slot < LINES_A_PAGE; slot += CHASE_GROUP_LINE_GAP) {
                    const std::size_t line = pageOrder[p] * LINES_A_PAGE + slot;
                    if (line < lines) visit.push_back(line);
                }
            shuffle(visit, state);
            for (std::size_t line : visit) {
                if (previous == lines) {
                    first = line;
                } else {
                    void* next = lineAt(buffer, line);
                    std::memcpy(lineAt(buffer, previous), &next, sizeof next);
                }
                previous = line;
            }
        }
    }
    // Closes the ring: the last line placed points back to the first.
    void* start = lineAt(buffer, first);
    std::memcpy(lineAt(buffer, previous), &start, sizeof start);
    return start;
}

}  // namespace

void* linkChase(void* buffer, std::size_t bytes, std::uint64_t seed, ChaseOrder order) {
    const std::size_t lines = bytes / CHASE_LINE_BYTES;
    if (lines < 2) return nullptr;
    if (order == ChaseOrder::PageGroups) return linkPageGroups(buffer, lines, seed);
    // Sattolo's shuffle of the identity, kept in the lines themselves, gives
    // a permutation that is one single cycle through every line.
    for (std::size_t line = 0; line < lines; ++line) writeIndex(buffer, line, line);
    std::uint64_t state = seed;
    // j stays below i; allowing j == i could split the ring into several. With 3 lines and draws
    // of 1 then 0, the indexes go from 0 1 2 to 0 2 1 to 2 0 1, which is the ring 0, 2, 1, 0.
    for (std::size_t i = lines - 1; i > 0; --i) {
        const std::size_t j = static_cast<std::size_t>(nextRandom(state) % i);
        const std::size_t a = readIndex(buffer, i);
        writeIndex(buffer, i, readIndex(buffer, j));
        writeIndex(buffer, j, a);
    }
    // Line i's index names its successor; replace it by the address.
    for (std::size_t line = 0; line < lines; ++line) {
        void* next = lineAt(buffer, readIndex(buffer, line));
        std::memcpy(lineAt(buffer, line), &next, sizeof next);
    }
    return buffer;
}

// The ring has no end, so `steps` may exceed the number of lines, and the returned place can be
// passed back in to go on from there.
const void* followChase(const void* start, std::uint64_t steps) {
    const void* p = start;
    // Eight links a turn keeps the loop's own cost out of the figure.
    for (; steps >= 8; steps -= 8) {
        p = *static_cast<const void* const*>(p);
        p = *static_cast<const void* const*>(p);
        p = *static_cast<const void* const*>(p);
        p = *static_cast<const void* const*>(p);
        p = *static_cast<const void* const*>(p);
        p = *static_cast<const void* const*>(p);
        p = *static_cast<const void* const*>(p);
        p = *static_cast<const void* const*>(p);
    }
    for (; steps > 0; --steps) p = *static_cast<const void* const*>(p);
    return p;
}
