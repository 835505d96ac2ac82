// tar and zip archives of articles (plain, gzip, bzip2, xz or compress),
// read once through libarchive: every regular member is an article (an
// mbox member the articles it holds), its bytes held in memory by the
// article itself, so the parts of a posting in any order cost one read of
// the archive.  Member names are never used: an article of an archive is
// named by the archive and its place ("arts.tar.gz:3").  A build without
// the library meets archives and reads none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "article/reader.hpp"
#include "host/files.hpp"

namespace zorv {

// Whether a file's first bytes are those of a tar or zip file or of a
// compressed file (gzip, bzip2, xz, compress).
bool archivebytes(std::span<const unsigned char> first);

// This build reads archives.
bool archivesupported();

// An archive holds at most this many bytes of members in all, and at most
// kExpansion times its own size (but for archives of up to kSmallArchive).
inline constexpr std::uint64_t kArchiveMost = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kExpansion = 100;
inline constexpr std::uint64_t kSmallArchive = std::uint64_t{1} << 20;
// The archives of one run hold at most this many bytes of members in all.
inline constexpr std::uint64_t kHeldMost = std::uint64_t{1} << 30;

struct ArchiveRead {
    std::vector<FoundArticle> articles;
    std::string refused;  // why it was not read ("" when it was)
};
// Reads the archive `name` from `in` (its raw bytes, `size` of them): its
// articles, numbered from 1 in member order.  `held` counts the bytes the
// run's archives hold so far (this one's are added when it is read).
ArchiveRead readarchive(host::InFile& in, const std::string& name, std::uint64_t size, std::uint64_t& held);

}  // namespace zorv
