// The PAR2 packet reader: sets made by Debian's par2 in the test, read
// whole, with a packet damaged, with two sets side by side; and hostile
// files made here (counts and lengths that lie, names that climb out).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/digest/md5.hpp"
#include "decode/evidence.hpp"
#include "decode/par2/packets.hpp"
#include "decode/yenc/crc32.hpp"
#include "scratch.hpp"

namespace zorv::par2 {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesof(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string randombytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

FileRead readinto(Collection& c, const std::string& bytes, const std::string& name = "x.par2") {
    const Bytes b = bytesof(bytes);
    MemorySource src(b);
    return c.read(src, name);
}

// A scratch directory with a.bin (100000 bytes) and b.bin (5000 bytes),
// and a set of them made by par2 (slices of 4096 bytes, 3 recovery blocks
// in two volumes); empty when par2 cannot be run here.
struct MadeSet {
    test::ScratchDir dir;
    std::string a, b;
    bool made = false;
    explicit MadeSet(const std::string& name = "set", int blocks = 3, unsigned seed = 1)
        : a(randombytes(100000, seed)), b(randombytes(5000, seed + 1)) {
        dir.put("a.bin", a);
        dir.put("b.bin", b);
        const std::string cmd = "cd '" + dir.path.string() + "' && par2 create -q -q -s4096 -c" +
                                std::to_string(blocks) + " -n" + std::to_string(std::min(blocks, 2)) + " " + name + ".par2 a.bin b.bin >/dev/null 2>&1";
        made = std::system(cmd.c_str()) == 0 && dir.has(name + ".par2");
    }
};

#define NEED_PAR2(m) \
    if (!(m).made) GTEST_SKIP() << "par2 cannot be run here"

const FileDesc* named(const Set& s, const std::string& n) {
    for (const auto& [id, f] : s.files)
        if (f.name == n) return &f;
    return nullptr;
}

TEST(Par2Packets, ASetMadeByPar2ReadsWhole) {
    MadeSet m;
    NEED_PAR2(m);
    Collection c;
    const FileRead r = readinto(c, m.dir.get("set.par2"), "set.par2");
    EXPECT_EQ(r.damaged, 0);
    ASSERT_EQ(c.sets.size(), 1u);
    const Set& s = c.sets[0];
    EXPECT_FALSE(s.conflict);
    ASSERT_TRUE(s.slicesize);
    EXPECT_EQ(*s.slicesize, 4096u);
    EXPECT_EQ(s.recoverable.size(), 2u);
    EXPECT_TRUE(s.exponents.empty());
    for (const auto& [name, data] : {std::pair{"a.bin", m.a}, std::pair{"b.bin", m.b}}) {
        const FileDesc* f = named(s, name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->length, data.size());
        EXPECT_EQ(f->md5, digest::md5(data.data(), data.size()));
        EXPECT_EQ(f->md5head, digest::md5(data.data(), std::min<std::size_t>(data.size(), kHeadBytes)));
        const std::vector<Slice>* sl = s.checksums(*f);
        ASSERT_NE(sl, nullptr) << name;
        ASSERT_EQ(sl->size(), (data.size() + 4095) / 4096);
        // The last slice is summed with zeros up to the slice size.
        std::string last = data.substr((sl->size() - 1) * 4096);
        last.resize(4096, '\0');
        EXPECT_EQ(sl->back().md5, digest::md5(last.data(), last.size()));
        EXPECT_EQ(sl->back().crc, yenc::crc32(0, last.data(), last.size()));
        EXPECT_EQ(sl->front().crc, yenc::crc32(0, data.data(), 4096));
    }
    // The volumes repeat the set's packets and add its recovery blocks.
    for (const char* v : {"set.vol0+1.par2", "set.vol1+2.par2"}) {
        ASSERT_TRUE(m.dir.has(v)) << v;
        EXPECT_EQ(readinto(c, m.dir.get(v), v).damaged, 0);
    }
    ASSERT_EQ(c.sets.size(), 1u);
    EXPECT_EQ(c.sets[0].exponents, (std::set<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(c.sets[0].sources.size(), 3u);
    EXPECT_FALSE(c.sets[0].conflict);
}

TEST(Par2Packets, ADamagedPacketIsSkippedAndFoundAgainInAnotherFile) {
    MadeSet m;
    NEED_PAR2(m);
    std::string index = m.dir.get("set.par2");
    // The name in a.bin's description changes: its packet's MD5 fails.
    const std::size_t at = index.find("a.bin");
    ASSERT_NE(at, std::string::npos);
    index[at] = 'x';
    Collection c;
    const FileRead r = readinto(c, index);
    EXPECT_EQ(r.damaged, 1);
    ASSERT_EQ(c.sets.size(), 1u);
    EXPECT_EQ(named(c.sets[0], "a.bin"), nullptr);
    EXPECT_EQ(named(c.sets[0], "xbin"), nullptr);
    EXPECT_NE(named(c.sets[0], "b.bin"), nullptr);
    EXPECT_TRUE(c.sets[0].slicesize);
    // A file cut inside its last packet, and bytes of rubbish before the
    // first: the sound packets between are read.
    readinto(c, randombytes(333, 3) + m.dir.get("set.vol0+1.par2").substr(0, 5000));
    EXPECT_NE(named(c.sets[0], "a.bin"), nullptr);
    EXPECT_FALSE(c.sets[0].conflict);
}

TEST(Par2Packets, TwoSetsAreToldApartByTheirIds) {
    MadeSet one("one"), two("two", 1, 7);
    NEED_PAR2(one);
    NEED_PAR2(two);
    Collection c;
    readinto(c, one.dir.get("one.par2"));
    readinto(c, two.dir.get("two.par2"));
    ASSERT_EQ(c.sets.size(), 2u);
    EXPECT_NE(c.sets[0].id, c.sets[1].id);
    // The same names, other bytes: each set holds its own MD5s.
    EXPECT_NE(named(c.sets[0], "a.bin")->md5, named(c.sets[1], "a.bin")->md5);
}

// ---- hostile files, made here: every packet's own MD5 is right, so only
// the rules about what it holds can turn it away.

void le(std::string& s, std::uint64_t v, int n) {
    for (int k = 0; k < n; ++k) s.push_back(static_cast<char>(v >> (8 * k)));
}
std::string idstr(const digest::Md5Digest& d) { return std::string(d.begin(), d.end()); }

std::string packet(const std::string& set, std::string_view type, const std::string& body,
                   std::uint64_t length = 0) {
    std::string rest = set + std::string(type) + body;
    const digest::Md5Digest sum = digest::md5(rest.data(), rest.size());
    std::string p(kMagic);
    le(p, length ? length : 32 + rest.size(), 8);
    return p + idstr(sum) + rest;
}
constexpr std::string_view kMainType{"PAR 2.0\0Main\0\0\0\0", 16};
constexpr std::string_view kDescType{"PAR 2.0\0FileDesc", 16};
constexpr std::string_view kIfscType{"PAR 2.0\0IFSC\0\0\0\0", 16};

// A main packet of slices of `slicesize` over the files `ids`, the first
// `recoverable` of them with recovery data, under the set ID its body
// gives; the ID is returned in `set`.
std::string mainpacket(std::uint64_t slicesize, std::uint32_t recoverable, const std::vector<std::string>& ids,
                       std::string& set) {
    std::string body;
    le(body, slicesize, 8);
    le(body, recoverable, 4);
    for (const std::string& id : ids) body += id;
    set = idstr(digest::md5(body.data(), body.size()));
    return packet(set, kMainType, body);
}

// A file description for `name` of `length` bytes, its ID made right.
std::string descpacket(const std::string& set, const std::string& name, std::uint64_t length, std::string& id) {
    std::string tail = std::string(16, 'h');
    le(tail, length, 8);
    const std::string hashed = tail + name;
    id = idstr(digest::md5(hashed.data(), hashed.size()));
    std::string padded = name;
    padded.resize((name.size() + 3) / 4 * 4, '\0');
    return packet(set, kDescType, id + std::string(16, 'w') + tail + padded);
}

TEST(Par2Packets, HostileCountsLengthsAndNamesAreTurnedAway) {
    std::string set, id;
    // The description's ID is only known from it; the main packet names it.
    const std::string desc0 = descpacket("placeholder.....", "../../etc/passwd", 1000, id);
    const std::string main = mainpacket(1024, 1, {id}, set);
    const std::string desc = descpacket(set, "../../etc/passwd", 1000, id);
    std::string unused;
    struct Row {
        const char* what;
        std::string bytes;
        bool mainread;   // the main packet taken
        int descs;       // descriptions taken
        int damaged;     // stretches turned away as damaged
    };
    std::string claimed = mainpacket(1024, 0xFFFFFFFFu, {id}, unused);
    std::string hugeslice = mainpacket(0, 1, {id}, unused);
    // A length that points past the end, and one that would wrap around.
    std::string past = packet(set, kDescType, "", 1ull << 62);
    std::string wraps = packet(set, kDescType, "", ~0ull - 63);
    // A description whose ID is not its own, and slice checksums of a
    // broken size.
    std::string forged = desc;
    forged[64] ^= 1;
    forged = packet(set, kDescType, forged.substr(64));
    std::string ifsc = packet(set, kIfscType, id + std::string(24, 'c'));
    // A body over the bound is never read into memory.
    std::string big = packet(set, kDescType, std::string(kMaxBody + 4, 'b'));
    const Row rows[] = {
        {"a sound pair", main + desc, true, 1, 0},
        {"a main packet claiming 4 billion recoverable files", claimed + desc, false, 1, 0},
        {"a slice size of zero", hugeslice + desc, false, 1, 0},
        {"a length past the end of the file", main + past + desc, true, 1, 1},
        {"a length that wraps around", main + wraps + desc, true, 1, 1},
        {"a description with another file's ID", main + forged + desc, true, 1, 0},
        {"slice checksums of a broken size", main + ifsc + desc, true, 1, 0},
        {"a body over the bound", main + big + desc, true, 1, 1},
        {"a description under a set ID its main packet does not have", desc0 + main, true, 0, 0},
    };
    for (const Row& r : rows) {
        Collection c;
        const FileRead got = readinto(c, r.bytes);
        EXPECT_EQ(got.damaged, r.damaged) << r.what;
        const Set* s = c.sets.empty() ? nullptr : c.find(*reinterpret_cast<const Id*>(set.data()));
        EXPECT_EQ(s && s->slicesize.has_value(), r.mainread) << r.what;
        EXPECT_EQ(s ? static_cast<int>(s->files.size()) : 0, r.descs) << r.what;
        EXPECT_TRUE(!s || s->slices.empty()) << r.what;
    }
    // The name as a file of this directory: its last component, and
    // nothing for a name that is only a way out.
    EXPECT_EQ(barename("../../etc/passwd"), "passwd");
    EXPECT_EQ(barename("dir\\..\\x.bin"), "x.bin");
    EXPECT_EQ(barename(".."), "");
    EXPECT_EQ(barename("a/"), "");
    EXPECT_EQ(barename(std::string("a\nb", 3)), "");
}

TEST(Par2Packets, RepeatedPacketsThatDifferMarkTheSet) {
    std::string set, id, other;
    const std::string d1 = descpacket("placeholder.....", "f.bin", 10, id);
    const std::string main = mainpacket(1024, 1, {id}, set);
    const std::string desc = descpacket(set, "f.bin", 10, id);
    std::string body = id;
    body += std::string(16, 's');
    le(body, 7, 4);
    std::string body2 = id;
    body2 += std::string(16, 't');
    le(body2, 7, 4);
    Collection c;
    readinto(c, main + desc + packet(set, kIfscType, body) + desc + main + packet(set, kIfscType, body));
    ASSERT_EQ(c.sets.size(), 1u);
    EXPECT_FALSE(c.sets[0].conflict);
    EXPECT_EQ(c.sets[0].checksums(c.sets[0].files.begin()->second)->size(), 1u);
    readinto(c, packet(set, kIfscType, body2));
    EXPECT_TRUE(c.sets[0].conflict);
    (void)d1;
    (void)other;
}

}  // namespace
}  // namespace zorv::par2

namespace zorv {
namespace {

// What a PAR2 item does to an output's evidence: decisive, it alone
// decides for the output or against it, whatever the decoding items say;
// after a repair a decisive item that never holds keeps the parts while
// nothing stands wrong.
TEST(Par2Evidence, TheSetsVerdictAgainstTheDecodingItems) {
    using K = Evidence::Kind;
    using F = Evidence::Finding;
    struct Row {
        const char* what;
        F stream, par2;
        bool repaired;
        bool proves, wrong;
    };
    const Row rows[] = {
        {"a whole uu stream, verified", F::holds, F::holds, false, true, false},
        {"an unfinished uu stream, verified", F::unproven, F::holds, false, true, false},
        {"a damaged stream, verified", F::wrong, F::holds, false, true, false},
        {"a damaged stream, repaired", F::wrong, F::holds, true, false, false},
        {"a whole stream that the set finds damaged", F::holds, F::wrong, false, false, true},
        {"an unfinished stream that the set finds damaged", F::unproven, F::wrong, false, false, true},
    };
    for (const Row& r : rows) {
        EvidenceList list;
        evidence::item(list, K::stream).finding = r.stream;
        Evidence& p = evidence::item(list, K::par2);
        p.finding = r.par2;
        p.decisive = true;
        if (r.repaired) {
            Evidence& e = evidence::item(list, K::repaired);
            e.decisive = true;
            evidence::markunproven(e, "repaired");
        }
        EXPECT_EQ(evidence::proves(list), r.proves) << r.what;
        EXPECT_EQ(evidence::anywrong(list), r.wrong) << r.what;
    }
}

}  // namespace
}  // namespace zorv
