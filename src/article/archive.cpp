#include "article/archive.hpp"

#include <cstring>
#include <memory>
#include <type_traits>

#include "article/mbox.hpp"

#ifdef ZORV_ARCHIVES
#include <archive.h>
#include <archive_entry.h>

#include "host/library.hpp"
#endif

namespace zorv {

bool archivebytes(std::span<const unsigned char> b) {
    auto at = [&](std::size_t off, std::string_view magic) {
        return b.size() >= off + magic.size() && std::memcmp(b.data() + off, magic.data(), magic.size()) == 0;
    };
    using namespace std::string_view_literals;
    return at(0, "\x1f\x8b"sv) || at(0, "\x1f\x9d"sv) || at(0, "\xfd" "7zXZ\0"sv) || at(0, "PK\x03\x04"sv) ||
           (at(0, "BZh"sv) && b.size() > 3 && b[3] >= '1' && b[3] <= '9' && at(4, "\x31\x41\x59\x26\x53\x59"sv)) ||
           at(257, "ustar"sv);
}

#ifndef ZORV_ARCHIVES

bool archivesupported() { return false; }

ArchiveRead readarchive(host::InFile&, const std::string&, std::uint64_t, std::uint64_t&) {
    return {{}, "this build has no archive reader"};
}

#else

bool archivesupported() { return true; }

namespace {

// The library's functions that the reader calls.  The library is loaded
// when an archive is met, not when the program starts: it pulls in a dozen
// others whose loading would cost every run as long as a small run takes.
struct Api {
    std::unique_ptr<host::Library> lib;
    decltype(&archive_read_new) read_new = nullptr;
    decltype(&archive_read_free) read_free = nullptr;
    decltype(&archive_read_support_filter_all) filter_all = nullptr;
    decltype(&archive_read_support_format_tar) format_tar = nullptr;
    decltype(&archive_read_support_format_gnutar) format_gnutar = nullptr;
    decltype(&archive_read_support_format_zip) format_zip = nullptr;
    decltype(&archive_read_open) read_open = nullptr;
    decltype(&archive_read_next_header) next_header = nullptr;
    decltype(&archive_entry_filetype) filetype = nullptr;
    decltype(&archive_read_data) read_data = nullptr;

    bool load() {
        lib = host::loadlibrary(ZORV_LIBARCHIVE);
        if (!lib) return false;
        auto get = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(lib->symbol(name));
            return f != nullptr;
        };
        return get(read_new, "archive_read_new") && get(read_free, "archive_read_free") &&
               get(filter_all, "archive_read_support_filter_all") &&
               get(format_tar, "archive_read_support_format_tar") &&
               get(format_gnutar, "archive_read_support_format_gnutar") &&
               get(format_zip, "archive_read_support_format_zip") && get(read_open, "archive_read_open") &&
               get(next_header, "archive_read_next_header") && get(filetype, "archive_entry_filetype") &&
               get(read_data, "archive_read_data");
    }
};

la_ssize_t readbytes(struct archive*, void* data, const void** buffer) {
    host::InFile& in = *static_cast<host::InFile*>(data);
    const auto a = in.ahead();
    *buffer = a.data();
    in.consume(a.size());
    return static_cast<la_ssize_t>(a.size());
}

// The articles of one member: an mbox's, or the member itself.
void memberarticles(std::shared_ptr<const std::string> bytes, const std::string& name, ArchiveRead& out) {
    auto add = [&](std::uint64_t offset, std::uint64_t length, bool unquote) {
        FoundArticle f;
        f.article.file = name;
        f.article.offset = offset;
        f.article.length = length;
        f.article.number = static_cast<int>(out.articles.size()) + 1;
        f.article.unquote = unquote;
        f.article.content = bytes;
        f.head = bytes->substr(static_cast<std::size_t>(offset),
                               static_cast<std::size_t>(std::min<std::uint64_t>(length, mbox::Splitter::kHead)));
        out.articles.push_back(std::move(f));
    };
    if (bytes->starts_with("From ")) {
        mbox::Splitter s;
        s.feed(*bytes);
        s.finish();
        auto found = s.take();
        if (s.ismbox() && found.size() >= 2) {
            for (const auto& f : found) add(f.offset, f.length - f.separator, !f.measured);
            return;
        }
    }
    add(0, bytes->size(), false);
}

}  // namespace

ArchiveRead readarchive(host::InFile& in, const std::string& name, std::uint64_t size, std::uint64_t& held) {
    ArchiveRead out;
    const std::uint64_t most = std::min(kArchiveMost, std::max(kSmallArchive, size * kExpansion));
    const std::uint64_t left = kHeldMost > held ? kHeldMost - held : 0;
    Api api;
    if (!api.load()) return {{}, "libarchive is not installed"};
    std::unique_ptr<struct archive, int (*)(struct archive*)> a(api.read_new(), api.read_free);
    if (!a) return {{}, "no memory"};
    api.filter_all(a.get());
    api.format_tar(a.get());
    api.format_gnutar(a.get());
    api.format_zip(a.get());
    if (api.read_open(a.get(), &in, nullptr, readbytes, nullptr) != ARCHIVE_OK)
        return {{}, "damaged, or no tar or zip file"};
    std::uint64_t total = 0;
    struct archive_entry* entry = nullptr;
    for (;;) {
        const int r = api.next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return {{}, "damaged, or no tar or zip file"};
        if (api.filetype(entry) != AE_IFREG) continue;
        auto bytes = std::make_shared<std::string>();
        char buf[64 * 1024];
        for (;;) {
            const la_ssize_t n = api.read_data(a.get(), buf, sizeof buf);
            if (n == 0) break;
            if (n < 0) return {{}, "damaged, or no tar or zip file"};
            total += static_cast<std::uint64_t>(n);
            if (total > left)
                return {{}, "the run's archives hold " + std::to_string(kHeldMost >> 20) + " MiB already"};
            if (total > most)
                return {{}, most == kArchiveMost ? "it expands beyond " + std::to_string(kArchiveMost >> 20) + " MiB"
                                                 : "it expands beyond " + std::to_string(kExpansion) + " times its size"};
            bytes->append(buf, static_cast<std::size_t>(n));
        }
        memberarticles(std::move(bytes), name, out);
    }
    if (out.articles.empty()) return {{}, "it holds no files"};
    held += total;
    return out;
}

#endif

}  // namespace zorv
