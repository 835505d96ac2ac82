// The instruction set of the run: the best one that the build has and the
// machine runs, or the one that ZORV_SIMD_TARGET names.
#include <optional>
#include <string>
#include <vector>

#include "decode/kernels/kernels.hpp"
#include "host/host.hpp"

#if ZORV_SIMD
#include "decode/kernels/highway.hpp"
#endif

namespace zorv::kernels {

namespace {

struct Choice {
    std::vector<std::string> targets;
    std::string target;
    std::string refused;
};

Choice choose() {
    Choice c;
    c.targets.emplace_back(kPlain);
#if ZORV_SIMD
    for (const std::int64_t t : runnabletargets())
        if (vectortarget(t)) c.targets.push_back(targetname(t));
#endif
    // The best: the first vector one, if any.
    c.target = c.targets.size() > 1 ? c.targets[1] : c.targets[0];
    const std::optional<std::string> asked = host::environment(kTargetVariable);
    if (asked && !asked->empty()) {
        bool known = false;
        for (const std::string& t : c.targets) known = known || t == *asked;
        if (known)
            c.target = *asked;
        else
            c.refused = *asked;
    }
    return c;
}

const Choice& choice() {
    static const Choice c = choose();
    return c;
}

}  // namespace

std::span<const std::string> targets() { return choice().targets; }
std::string_view target() { return choice().target; }
std::string_view refused() { return choice().refused; }

}  // namespace zorv::kernels
