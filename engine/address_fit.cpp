#include "engine/address_fit.h"

#include "engine/buffer_size.h"
#include "engine/platform/pages.h"

namespace {

std::uint64_t roundUp(std::uint64_t bytes, std::uint64_t granule) {
    return (bytes + granule - 1) / granule * granule;
}

// How many buffers of `bytes` the stretches hold.
std::uint64_t buffersThatFit(std::uint64_t bytes, const std::vector<std::uint64_t>& regions,
                             std::uint64_t granule) {
    const std::uint64_t taken = roundUp(bytes, granule);
    std::uint64_t count = 0;
    for (std::uint64_t region : regions) count += region / taken;
    return count;
}

}  // namespace

AddressFit fitBuffers(int threads, int buffers, std::uint64_t bytes,
                      const std::vector<std::uint64_t>& freeRegions, std::uint64_t granule) {
    if (granule < PAGE_BYTES) granule = PAGE_BYTES;
    AddressFit fit;
    const std::uint64_t each = static_cast<std::uint64_t>(buffers > 0 ? buffers : 1);
    const std::uint64_t wanted = each * static_cast<std::uint64_t>(threads > 0 ? threads : 1);
    const std::uint64_t held = bytes ? buffersThatFit(bytes, freeRegions, granule) : 0;
    fit.fits = bytes != 0 && held >= wanted;
    const std::uint64_t teams = held / each;
    fit.mostThreads = teams > 0x7fffffffu ? 0x7fffffff : static_cast<int>(teams);

    // The count of buffers that fit only falls as the size grows: bisect on pages.
    std::uint64_t low = 0, high = 0;
    for (std::uint64_t region : freeRegions)
        if (region / PAGE_BYTES > high) high = region / PAGE_BYTES;
    while (low < high) {
        const std::uint64_t mid = low + (high - low + 1) / 2;
        if (buffersThatFit(mid * PAGE_BYTES, freeRegions, granule) >= wanted)
            low = mid;
        else
            high = mid - 1;
    }
    fit.largestBytes = low * PAGE_BYTES;
    return fit;
}

AddressFit fitInThisProcess(int threads, int buffers, std::uint64_t bytes) {
    return fitBuffers(threads, buffers, bytes, freeAddressRegions(), addressGranule());
}
