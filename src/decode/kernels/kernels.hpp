// The instruction set that the decoding kernels run on, one for the whole
// run.  Needs nothing but the standard library.
//
// Each kernel family (the uu kernel in uu.hpp) has a plain kernel, written in
// portable C++ and the reference that tests and fuzz compare with, and one
// kernel for each vector instruction set that the build targets and the
// machine has.  Every kernel of a family gives the plain kernel's results,
// byte for byte; only their speed differs.
//
// The instruction set is the best one of the machine, unless the variable
// ZORV_SIMD_TARGET names one of targets(): "plain", or a vector instruction
// set by its Highway name in lower case ("ssse3", "sse4", "avx2", "avx3",
// "avx3_dl"; "neon", "sve"... elsewhere).  A name that is none of those on
// this machine is refused: the program says so and does not run.
//
// Adding a family (a yEnc or base64 kernel, in its decoder's own folder):
//   - a header like uu.hpp that needs only the standard library: the plain
//     core, and a struct of the kernel's entry points with a `target` name;
//   - the plain core in its own .cpp (it is the kernel of the "plain" target,
//     and of a build without vector support);
//   - the vector kernels in a .cpp built once per instruction set by
//     Highway's foreach_target.h, as uu.cpp is: in each target's namespace a
//     function `Kernel()` that returns that target's struct;
//   - at that file's end, ZORV_KERNEL_FAMILY (family.hpp): the list of every
//     kernel and the chosen one, kernels::pick(list), with and without
//     vector support;
//   - the test of the family runs every kernel of the list against the
//     plain one (tests/unit/kernels_test.cpp), and fuzz/fuzz_simd.cpp does the
//     same on fuzzed bytes.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zorv::kernels {

inline constexpr std::string_view kPlain = "plain";
inline constexpr const char* kTargetVariable = "ZORV_SIMD_TARGET";

// The instruction sets the kernels can run on here: "plain" first, then the
// vector ones that the build has and the machine runs, best first.
std::span<const std::string> targets();

// The instruction set of this run: the one ZORV_SIMD_TARGET names, else the
// best of targets().
std::string_view target();

// ZORV_SIMD_TARGET's value when it names none of targets() (the run is
// refused then); empty when it is unset, empty, or names one of them.
std::string_view refused();

// The kernel of a family for this run's instruction set: the one whose
// `target` is target(), else (a family without a kernel for it) the plain
// one, which comes first in every family's list.
template <class Kernel>
const Kernel& pick(std::span<const Kernel> all) {
    for (const Kernel& k : all)
        if (k.target == target()) return k;
    return all.front();
}

}  // namespace zorv::kernels
