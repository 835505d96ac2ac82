// The end of every kernel family's file, written once: the list of the
// family's kernels (its plain kernel first, then the kernel of every vector
// instruction set that the build has and the machine runs, best first) and
// the one chosen for the run.
//
//   ZORV_KERNEL_FAMILY(NS, TYPE, LIST, CHOSEN, plain entry points...)
//
// stands outside every namespace, in a build with vector support where
// HWY_ONCE holds (after the per-target code), and in one without.  NS is
// the namespace whose per-target namespaces hold `Kernel()`, the function
// that returns that target's TYPE; LIST and CHOSEN are the family's two
// functions of namespace zorv::kernels (declared in its header); the plain
// kernel's entry points follow its `target` in TYPE.
#pragma once

#include <span>
#include <vector>

#include "decode/kernels/kernels.hpp"

#if ZORV_SIMD
#include "decode/kernels/highway.hpp"

#define ZORV_KERNEL_LIST(NS, TYPE, LIST, ...)                                                             \
    namespace NS {                                                                                        \
    namespace {                                                                                           \
    HWY_EXPORT(Kernel);                                                                                   \
    }                                                                                                     \
    }                                                                                                     \
    namespace zorv::kernels {                                                                             \
    std::span<const TYPE> LIST() {                                                                        \
        static const std::vector<TYPE> all = pertarget(TYPE{kPlain, __VA_ARGS__}, NS::HWY_DISPATCH_TABLE(Kernel)); \
        return all;                                                                                       \
    }                                                                                                     \
    }
#else
#define ZORV_KERNEL_LIST(NS, TYPE, LIST, ...)      \
    namespace zorv::kernels {                      \
    std::span<const TYPE> LIST() {                 \
        static const TYPE plain[] = {{kPlain, __VA_ARGS__}}; \
        return plain;                              \
    }                                              \
    }
#endif

#define ZORV_KERNEL_FAMILY(NS, TYPE, LIST, CHOSEN, ...) \
    ZORV_KERNEL_LIST(NS, TYPE, LIST, __VA_ARGS__)       \
    namespace zorv::kernels {                           \
    const TYPE& CHOSEN() {                              \
        static const TYPE& chosen = pick(LIST());       \
        return chosen;                                  \
    }                                                   \
    }
