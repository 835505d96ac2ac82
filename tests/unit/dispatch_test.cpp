// The instruction sets that the kernels find on this machine are the ones
// Highway's own library finds (the program itself does not load it).
#include <gtest/gtest.h>

#if ZORV_SIMD
#include "decode/kernels/highway.hpp"

namespace zorv {
namespace {

#if ZORV_OWN_DISPATCH
TEST(Dispatch, FindsTheTargetsHighwaysLibraryFinds) {
    const std::vector<std::int64_t> ours = kernels::runnabletargets();
    const std::vector<std::int64_t> theirs = hwy::SupportedAndGeneratedTargets();
    std::vector<std::string> a, b;
    for (std::int64_t t : ours) a.push_back(kernels::targetname(t));
    for (std::int64_t t : theirs) b.push_back(kernels::targetname(t));
    EXPECT_EQ(a, b);
}
#endif

}  // namespace
}  // namespace zorv
#endif
