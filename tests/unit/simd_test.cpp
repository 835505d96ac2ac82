// The vector decoder against the plain one, byte for byte, on random
// characters of every code and every count; and the instruction set it
// runs on.  The whole unit test binary runs once with the best instruction
// set of the machine and once (ZORV_TEST_SIMD=baseline) held to the
// baseline that the compiler's flags give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/decode.hpp"

#if ZORV_SIMD
#include <hwy/targets.h>
#endif

namespace zorv {
namespace {

#if ZORV_SIMD
bool heldtobaseline() {
    const char* e = std::getenv("ZORV_TEST_SIMD");
    return e && std::string(e) == "baseline";
}

// Before any test runs, so that the first call picks the baseline.
const bool kHeld = [] {
    if (heldtobaseline()) hwy::DisableTargets(~std::int64_t{0});
    return heldtobaseline();
}();
#endif

TEST(VectorDecoder, RunsOnTheChosenInstructionSet) {
    const std::string target = simdtarget();
    std::printf("vector decoder on %s\n", target.c_str());
#if ZORV_SIMD
    const std::int64_t best = hwy::SupportedTargets() & HWY_TARGETS;
    const std::int64_t expected = kHeld ? HWY_STATIC_TARGET : (best & -best);
    EXPECT_EQ(target, hwy::TargetName(expected));
    std::printf("checked on:");
    for (const std::int64_t t : hwy::SupportedAndGeneratedTargets()) std::printf(" %s", hwy::TargetName(t));
    std::printf("\n");
#else
    EXPECT_EQ(target, "scalar");
#endif
}

constexpr unsigned char kGuard = 0xa5;

// Runs a check on every instruction set that the machine has and the
// decoder was built for (only the baseline while held to it).
template <class F>
void oneverytarget(F check) {
#if ZORV_SIMD
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(target);
        ASSERT_EQ(std::string(simdtarget()), hwy::TargetName(target));
        check();
        hwy::SetSupportedTargetsForTest(0);
        if (::testing::Test::HasFatalFailure()) return;
    }
#else
    check();
#endif
}

TEST(VectorDecoder, GroupsAsThePlainDecoder) { oneverytarget([] {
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
        const Decoded b = uudecode_simd(in.data(), n, vec);
        ASSERT_EQ(a.chars, b.chars) << n;
        ASSERT_EQ(a.bytes, b.bytes) << n;
        // The same bytes, and nothing written past them.
        ASSERT_EQ(std::memcmp(plain, vec, sizeof plain), 0) << n;
    }
}); }

TEST(VectorDecoder, FullLinesAsThePlainDecoder) { oneverytarget([] {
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
        const bool b = uudecodefull_simd(in, vec);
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
