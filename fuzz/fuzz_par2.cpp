// The PAR2 packet reader: a sound main packet, then the fuzz bytes (seeds:
// small sets made by par2, and their volumes).  Nothing the bytes hold may
// crash it or make it allocate beyond them; the sound packet before them
// is always taken; what it keeps is held to what the bytes can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "decode/digest/md5.hpp"
#include "decode/par2/packets.hpp"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    __builtin_printf("invariant broken: %s\n", what);
    std::abort();
}

void le(std::string& s, std::uint64_t v, int n) {
    for (int k = 0; k < n; ++k) s.push_back(static_cast<char>(v >> (8 * k)));
}

// A main packet of one file (ID all 'f'), slices of 64 bytes.
std::string mainpacket(zorv::par2::Id& set) {
    std::string body;
    le(body, 64, 8);
    le(body, 1, 4);
    body += std::string(16, 'f');
    const auto id = zorv::digest::md5(body.data(), body.size());
    std::memcpy(set.data(), id.data(), 16);
    std::string rest = std::string(id.begin(), id.end()) + std::string("PAR 2.0\0Main\0\0\0\0", 16) + body;
    const auto sum = zorv::digest::md5(rest.data(), rest.size());
    std::string p(zorv::par2::kMagic);
    le(p, 32 + rest.size(), 8);
    return p + std::string(sum.begin(), sum.end()) + rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv::par2;
    Id set{};
    const std::string sound = mainpacket(set);
    std::vector<unsigned char> bytes(sound.begin(), sound.end());
    bytes.insert(bytes.end(), data, data + size);
    MemorySource src(bytes);
    Collection c;
    const FileRead r = c.read(src, "f.par2");
    check(r.packets >= 1, "the sound packet first is read");
    check(static_cast<std::uint64_t>(r.packets) * kHeader <= bytes.size(), "no more packets than the bytes hold");
    const Set* s = c.find(set);
    check(s && s->slicesize && *s->slicesize == 64 && s->recoverable.size() == 1, "the sound main packet is taken");
    std::size_t held = 0;
    for (const Set& x : c.sets) {
        check(x.sources.size() == 1, "one source");
        held += x.exponents.size() * (kHeader + 4);
        for (const auto& [id, f] : x.files) {
            held += kHeader + 56 + f.name.size();
            check(f.id == id, "a description is kept under its own ID");
            if (const auto* sl = x.checksums(f)) check(sl->size() == x.slicecount(f.length), "checksums fit the length");
        }
        for (const auto& [id, sl] : x.slices) held += kHeader + 16 + 20 * sl.size();
        held += 16 * (x.recoverable.size() + x.others.size());
        (void)barename(x.files.empty() ? std::string() : x.files.begin()->second.name);
    }
    check(held <= bytes.size() * 2, "what is kept is bounded by the bytes read");
    // The same bytes read again change nothing and contradict nothing.
    const std::size_t sets = c.sets.size();
    bool conflict = false;
    for (const Set& x : c.sets) conflict = conflict || x.conflict;
    c.read(src, "f.par2");
    check(c.sets.size() == sets, "a second reading adds no set");
    for (const Set& x : c.sets) check(x.conflict == conflict || conflict, "a second reading contradicts nothing");
    return 0;
}
