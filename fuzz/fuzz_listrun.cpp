// A list run: the fuzz bytes are split into several article files, listed,
// scanned for their headers, ordered and decoded, with keys chosen by the
// input.
//
// Input: a flags byte, a name byte, a key count n, n keys, then the
// articles, separated by the three bytes 01 02 03 (at most 16 articles).
//   flags bits 0-1: "zorv *.*", "zorv a*", "zorv /o a.01 m.99", "zorv /o ! ~"
//   flags bit 2: "/l"   bit 3: "/d"   bits 4-6: files planted (see plant)
//   the name byte rotates and reverses the pool of article names, so that
//   the names come in an order other than that of the parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

// Names of several shapes: extensions of different lengths, upper case,
// names without a dot, names that lie outside the ranges above.
const char* const kPool[] = {"a.01", "a.02", "A.03", "a.10",     "b.1",   "msg00007", "part2.uue", "N.EWS",
                             "a",    "zz.9", "c-d.02", "a.001", "x#1.2", "0", "m.99.bak", "a.100"};
constexpr std::size_t kPoolSize = sizeof kPool / sizeof kPool[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv::fuzz;
    if (size < 3) return 0;
    const unsigned flags = data[0];
    const unsigned naming = data[1];
    std::size_t nkeys = data[2];
    if (nkeys > size - 3) nkeys = size - 3;
    std::string keys(reinterpret_cast<const char*>(data + 3), nkeys);
    std::string_view rest(reinterpret_cast<const char*>(data + 3 + nkeys), size - 3 - nkeys);

    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t cut = parts.size() + 1 < kPoolSize ? rest.find("\x01\x02\x03") : std::string_view::npos;
        if (cut == std::string_view::npos) {
            parts.push_back(rest);
            break;
        }
        parts.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 3);
    }

    Scratch& s = scratch();
    s.clear();
    Articles before;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        std::size_t at = (k + (naming & 15)) % kPoolSize;
        if (naming & 16) at = kPoolSize - 1 - at;
        before.put(s, kPool[at], parts[k]);
    }
    plant(s, before, flags >> 4);

    std::vector<std::string> argv{"zorv"};
    if (flags & 4) argv.push_back("/l");
    if (flags & 8) argv.push_back("/d");
    switch (flags & 3) {
    case 0: argv.push_back("*.*"); break;
    case 1:
        argv.push_back("a*");
        // Several names, overlapping, as a shell hands them over.
        if (naming & 32) argv.insert(argv.end(), {"*.0?", "A.01"});
        break;
    case 2: argv.insert(argv.end(), {"/o", "a.01", "m.99"}); break;
    default: argv.insert(argv.end(), {"/o", "!", "~"}); break;
    }
    run_checked(s, before, argv, std::move(keys));
    s.clear();
    return 0;
}
