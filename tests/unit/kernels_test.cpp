// Every vector kernel against the plain one, byte for byte, on random
// characters of every code and every count; and the instruction set that
// the run's kernel uses.  The whole unit test binary runs once with the
// best instruction set of the machine and once on the plain kernel
// (ZORV_SIMD_TARGET=plain).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/kernels/kernels.hpp"
#include "decode/kernels/uu.hpp"

namespace zorv {
namespace {

TEST(Kernels, RunOnTheChosenInstructionSet) {
    const auto all = kernels::targets();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), kernels::kPlain);
    const char* forced = std::getenv(kernels::kTargetVariable);
    const std::string expected = forced && *forced ? forced : all.size() > 1 ? all[1] : all[0];
    EXPECT_EQ(kernels::target(), expected);
    EXPECT_EQ(kernels::uukernel().target, expected);
    // One uu kernel for each instruction set, in the same order.
    const auto uu = kernels::uukernels();
    ASSERT_EQ(uu.size(), all.size());
    for (std::size_t k = 0; k < uu.size(); ++k) EXPECT_EQ(uu[k].target, all[k]);
    std::printf("kernels on %s; checked:", std::string(kernels::target()).c_str());
    for (const std::string& t : all) std::printf(" %s", t.c_str());
    std::printf("\n");
}

constexpr unsigned char kGuard = 0xa5;

// Runs a check of each kernel against the plain one (the plain one too, for
// the checks of its own results).
template <class F>
void oneverykernel(F check) {
    const auto all = kernels::uukernels();
    for (std::size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(std::string(all[k].target));
        check(all[k]);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Kernels, GroupsAsThePlainKernel) { oneverykernel([](const kernels::UuKernel& kernel) {
    std::mt19937 rng(45);
    std::vector<char> in(600);
    for (int round = 0; round < 20000; ++round) {
        // All codes, or the characters encoders use.
        for (char& c : in) c = static_cast<char>(round % 2 ? rng() : 32 + rng() % 65);
        const int n = static_cast<int>(rng() % 520) - 8;
        unsigned char plain[480], vec[480];
        std::memset(plain, kGuard, sizeof plain);
        std::memset(vec, kGuard, sizeof vec);
        const Decoded a = uudecode(in.data(), n, plain);
        const Decoded b = kernel.groups(in.data(), n, vec);
        ASSERT_EQ(a.chars, b.chars) << n;
        ASSERT_EQ(a.bytes, b.bytes) << n;
        // The same bytes, and nothing written past them.
        ASSERT_EQ(std::memcmp(plain, vec, sizeof plain), 0) << n;
    }
}); }

TEST(Kernels, FullLinesAsThePlainKernel) { oneverykernel([](const kernels::UuKernel& kernel) {
    std::mt19937 rng(60);
    for (int round = 0; round < 20000; ++round) {
        char in[60];
        for (char& c : in) c = static_cast<char>(32 + rng() % 65);
        // Now and then a character of any code, a line end or a Ctrl-Z among them.
        const int odd = static_cast<int>(rng() % 4);
        for (int k = 0; k < odd; ++k) in[rng() % 60] = static_cast<char>(k == 0 ? "\r\n\x1a\t"[rng() % 4] : rng());
        unsigned char plain[64], vec[64];
        std::memset(plain, kGuard, sizeof plain);
        std::memset(vec, kGuard, sizeof vec);
        const bool a = uudecodefull(in, plain);
        const bool b = kernel.full(in, vec);
        ASSERT_EQ(a, b);
        bool low = false;
        for (char c : in) low = low || static_cast<unsigned char>(c) < 32;
        ASSERT_EQ(a, !low);
        ASSERT_EQ(std::memcmp(plain, vec, sizeof plain), 0);
        ASSERT_EQ(vec[45], kGuard);
    }
}); }

}  // namespace
}  // namespace zorv
