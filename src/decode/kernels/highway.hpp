// For a kernel family's vector kernels built with Google Highway: the list
// of each instruction set's kernel, from the table that HWY_EXPORT makes of
// a function that returns it.  Only for .cpp files that use Highway.
#pragma once

#include <hwy/highway.h>
#include <hwy/targets.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace zorv::kernels {

// Whether a Highway target has vectors worth a kernel (its scalar fallback
// does not: the plain kernel stands for it).
inline bool vectortarget(std::int64_t t) { return t != HWY_SCALAR && t != HWY_EMU128; }

// A target's name as targets() gives it: Highway's, in lower case.
inline std::string targetname(std::int64_t t) {
    std::string name = hwy::TargetName(t);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The plain kernel, then the kernel of every vector target that the build
// has and the machine runs, best first (the order of targets()).  `table`
// is HWY_DISPATCH_TABLE(F) for HWY_EXPORT(F), F returning the kernel.
template <class Kernel, class Table>
std::vector<Kernel> pertarget(const Kernel& plain, const Table& table) {
    std::vector<Kernel> all{plain};
#if (HWY_TARGETS & (HWY_TARGETS - 1)) == 0
    // One target built: its table has just that entry.
    if (vectortarget(HWY_TARGETS)) all.push_back(table[0]());
#else
    for (const std::int64_t t : hwy::SupportedAndGeneratedTargets()) {
        if (!vectortarget(t)) continue;
        // The place of the target in the table, as Highway's dispatch finds it.
        const auto index = hwy::Num0BitsBelowLS1Bit_Nonzero64(static_cast<std::uint64_t>(HWY_CHOSEN_TARGET_SHIFT(t)));
        all.push_back(table[index]());
    }
#endif
    return all;
}

}  // namespace zorv::kernels
