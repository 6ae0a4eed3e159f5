#include "HugePages.h"

#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

HugePages::Range HugePages::AdvisedRange(std::uintptr_t array, std::size_t n) {
    constexpr std::uintptr_t mask = PageSize - 1;
    constexpr std::uintptr_t top = std::numeric_limits<std::uintptr_t>::max();
    if (array > top - mask || n > top - array)
        return {array, array};
    const std::uintptr_t begin = (array + mask) & ~mask;
    const std::uintptr_t end = (array + n) & ~mask;
    if (end <= begin)
        return {array, array};
    return {begin, end};
}

void HugePages::Advise([[maybe_unused]] void* array, [[maybe_unused]] std::size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const Range range = AdvisedRange(reinterpret_cast<std::uintptr_t>(array), n);
    if (range.End > range.Begin) {
        // Only advice: when the system has huge pages off, or none to spare,
        // the array gets ordinary pages as before.
        (void)madvise(reinterpret_cast<void*>(range.Begin), range.End - range.Begin, MADV_HUGEPAGE);
    }
#endif
}
