// One article: the fuzz bytes are an article file, decoded by the one-file
// run "zorv /o art art", with keys chosen by the input.
//
// Input: a flags byte, a key count n, n keys, then the article.
//   flags bit 0: "/l"   bit 1: "/d"   bit 2: the file is named "ART" on disk
//   bits 3-5: files planted beside it (see plant)   bit 6: "/8"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv::fuzz;
    if (size < 2) return 0;
    const unsigned flags = data[0];
    std::size_t nkeys = data[1];
    if (nkeys > size - 2) nkeys = size - 2;
    std::string keys(reinterpret_cast<const char*>(data + 2), nkeys);
    std::string_view article(reinterpret_cast<const char*>(data + 2 + nkeys), size - 2 - nkeys);

    Scratch& s = scratch();
    s.clear();
    Articles before;
    before.put(s, (flags & 4) ? "ART" : "art", article);
    plant(s, before, (flags >> 3) & 7);

    std::vector<std::string> argv{"zorv"};
    if (flags & 1) argv.push_back("/l");
    if (flags & 2) argv.push_back("/d");
    if (flags & 64) argv.push_back("/8");
    argv.insert(argv.end(), {"/o", "art", "art"});
    run_checked(s, before, argv, std::move(keys));
    s.clear();
    return 0;
}
