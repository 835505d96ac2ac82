// For a kernel family's vector kernels built with Google Highway: the list
// of each instruction set's kernel, from a table of a function that returns
// it.  Only for .cpp files that use Highway.
//
// On x86-64 the instruction sets of the machine are found here (CPUID and
// the registers the system saves), and the table is made of Highway's
// per-target functions: nothing of Highway's shared library is used, whose
// loading costs every run 5 ms (it measures its timer when it is loaded).
// Elsewhere Highway's own dispatch (HWY_EXPORT and its library) is used.
#pragma once

#include <hwy/highway.h>
#include <hwy/targets.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#if HWY_ARCH_X86_64 && !HWY_COMPILER_MSVC
#include <cpuid.h>
#define ZORV_OWN_DISPATCH 1
#else
#define ZORV_OWN_DISPATCH 0
#endif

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

#if ZORV_OWN_DISPATCH
namespace x86 {

// The features each target needs, as CPUID reports them: leaf 1 (ECX and
// EDX), leaf 7 (EBX and ECX), leaf 0x80000001 (ECX).
struct Features {
    std::uint32_t l1c = 0, l1d = 0, l7b = 0, l7c = 0, e1c = 0;
    bool has(const Features& need) const {
        return (l1c & need.l1c) == need.l1c && (l1d & need.l1d) == need.l1d && (l7b & need.l7b) == need.l7b &&
               (l7c & need.l7c) == need.l7c && (e1c & need.e1c) == need.e1c;
    }
};

constexpr std::uint32_t bit(int k) { return std::uint32_t{1} << k; }

// SSE, SSE2; SSE3, SSSE3.
constexpr Features kSSSE3{bit(0) | bit(9), bit(25) | bit(26), 0, 0, 0};
// And SSE4.1, SSE4.2, CLMUL, AES.
constexpr Features kSSE4{kSSSE3.l1c | bit(19) | bit(20) | bit(1) | bit(25), kSSSE3.l1d, 0, 0, 0};
// And AVX, F16C, FMA; AVX2, BMI, BMI2; LZCNT.
constexpr Features kAVX2{kSSE4.l1c | bit(28) | bit(29) | bit(12), kSSE4.l1d, bit(5) | bit(3) | bit(8), 0, bit(5)};
// And AVX-512 F, DQ, CD, BW, VL.
constexpr Features kAVX3{kAVX2.l1c, kAVX2.l1d, kAVX2.l7b | bit(16) | bit(17) | bit(28) | bit(30) | bit(31), 0,
                         kAVX2.e1c};
// And VBMI, VBMI2, GFNI, VAES, VPCLMULQDQ, VNNI, BITALG, VPOPCNTDQ.
constexpr Features kAVX3_DL{kAVX3.l1c, kAVX3.l1d, kAVX3.l7b,
                            bit(1) | bit(6) | bit(8) | bit(9) | bit(10) | bit(11) | bit(12) | bit(14), kAVX3.e1c};

inline Features features() {
    Features f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d)) return f;
    const unsigned top = a;
    __cpuid_count(1, 0, a, b, c, d);
    f.l1c = c;
    f.l1d = d;
    if (top >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        f.l7b = b;
        f.l7c = c;
    }
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) f.e1c = c;
    return f;
}

// The state the system saves at a switch (XCR0), when it says (OSXSAVE).
inline std::uint32_t savedstate(const Features& f) {
    if ((f.l1c & bit(27)) == 0) return 0;
    std::uint32_t lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return lo;
}

}  // namespace x86

// The Highway targets this machine runs, as Highway's library finds them:
// each target's features, and the vector registers the system saves.
inline std::int64_t machinetargets() {
    const x86::Features f = x86::features();
    std::int64_t bits = HWY_SCALAR | HWY_EMU128;
    if (f.has(x86::kSSSE3)) bits |= HWY_SSSE3;
    if (f.has(x86::kSSE4)) bits |= HWY_SSE4;
    const std::uint32_t xcr0 = x86::savedstate(f);
    // XMM and YMM; then the mask registers and ZMM.
    const bool ymm = (xcr0 & 0x6u) == 0x6u, zmm = ymm && (xcr0 & 0xe0u) == 0xe0u;
    if (ymm && f.has(x86::kAVX2)) bits |= HWY_AVX2;
    if (zmm && f.has(x86::kAVX3)) bits |= HWY_AVX3;
    if (zmm && f.has(x86::kAVX3_DL)) bits |= HWY_AVX3_DL;
    return bits;
}

// A target's function, by target bit: the table of a kernel family.
template <class F>
struct PerTarget {
    std::int64_t target;
    F function;  // null where the build has no code for the target
};

// Every x86 target's F, best first.
#define ZORV_PER_TARGET(F)                                                                          \
    {                                                                                               \
        {HWY_AVX3_DL, HWY_CHOOSE_AVX3_DL(F)}, {HWY_AVX3, HWY_CHOOSE_AVX3(F)},                       \
            {HWY_AVX2, HWY_CHOOSE_AVX2(F)}, {HWY_SSE4, HWY_CHOOSE_SSE4(F)}, {HWY_SSSE3, HWY_CHOOSE_SSSE3(F)} \
    }

// HWY_EXPORT(F) of a family's .cpp makes this table instead of Highway's
// (whose first entry would call into the library), so every family built
// the Highway way takes its kernels through pertarget() below unchanged.
#undef HWY_EXPORT
#define HWY_EXPORT(F)                                                                        \
    static const ::zorv::kernels::PerTarget<decltype(&HWY_STATIC_DISPATCH(F))> HWY_DISPATCH_TABLE(F)[] = \
        ZORV_PER_TARGET(F)

// The targets that the build has code for and the machine runs, best first.
inline std::vector<std::int64_t> runnabletargets() {
    std::vector<std::int64_t> out;
    std::uint64_t bits = static_cast<std::uint64_t>(machinetargets() & HWY_TARGETS);
    while (bits != 0) {
        const std::uint64_t low = bits & (~bits + 1);
        out.push_back(static_cast<std::int64_t>(low));
        bits &= ~low;
    }
    return out;
}

// The plain kernel, then the kernel of every vector target that the build
// has and the machine runs, best first (the order of targets()).  `table`
// is ZORV_PER_TARGET(F), F returning the kernel.
template <class Kernel, class F, std::size_t N>
std::vector<Kernel> pertarget(const Kernel& plain, const PerTarget<F> (&table)[N]) {
    std::vector<Kernel> all{plain};
    for (const std::int64_t t : runnabletargets()) {
        if (!vectortarget(t)) continue;
        for (const PerTarget<F>& e : table)
            if (e.target == t && e.function) all.push_back(e.function());
    }
    return all;
}

#else  // Highway's own dispatch

inline std::vector<std::int64_t> runnabletargets() { return hwy::SupportedAndGeneratedTargets(); }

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

#endif

}  // namespace zorv::kernels
