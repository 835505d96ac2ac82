// A directory with its subdirectories (files.hpp, treedir): every name that
// holds a path is looked up from the root down, one directory at a time,
// none of them through a link.
#include <algorithm>
#include <map>

#include "host/files.hpp"

namespace zorv::host {

namespace {

// A stretch of a file read through: its raw bytes up to a length.
class Stretch final : public InFile {
public:
    Stretch(std::unique_ptr<InFile> in, std::uint64_t length) : in_(std::move(in)), left_(length) {}
    std::optional<FileStamp> stamp() const override { return in_->stamp(); }

protected:
    std::span<const unsigned char> rawblock() override {
        if (left_ == 0) return {};
        const auto a = in_->ahead();
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(a.size(), left_));
        in_->consume(n);
        left_ -= n;
        return a.first(n);
    }

private:
    std::unique_ptr<InFile> in_;
    std::uint64_t left_;
};

}  // namespace

std::unique_ptr<InFile> Dir::open_text_at(std::string_view name, std::uint64_t offset, std::uint64_t length) {
    auto in = open_text(name);
    while (in && offset > 0) {
        const auto a = in->ahead();
        if (a.empty()) break;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(a.size(), offset));
        in->consume(n);
        offset -= n;
    }
    if (!in || length == 0) return in;
    return std::make_unique<Stretch>(std::move(in), length);
}

bool plainpath(std::string_view name) {
    if (name.empty()) return false;
    for (;;) {
        const std::size_t slash = name.find('/');
        if (!bare(name.substr(0, slash))) return false;
        if (slash == std::string_view::npos) return true;
        name.remove_prefix(slash + 1);
    }
}

namespace {

class TreeDir final : public Dir {
public:
    explicit TreeDir(Dir& root) : root_(root) {}

    std::unique_ptr<InFile> open_text(std::string_view name) override {
        std::string_view leaf;
        Dir* d = where(name, leaf);
        return d ? d->open_text(leaf) : nullptr;
    }
    std::unique_ptr<InFile> open_text_at(std::string_view name, std::uint64_t offset, std::uint64_t length) override {
        std::string_view leaf;
        Dir* d = where(name, leaf);
        return d ? d->open_text_at(leaf, offset, length) : nullptr;
    }
    std::unique_ptr<ReadAt> open_binary(std::string_view name) override {
        std::string_view leaf;
        Dir* d = where(name, leaf);
        return d ? d->open_binary(leaf) : nullptr;
    }
    void readahead(std::vector<std::string> names) override {
        // Only the root's own files are read ahead (most often all of them).
        if (std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.find('/') != std::string::npos; })) {
            root_.readahead(std::move(names));
            return;
        }
        std::vector<std::string> bare;
        for (std::string& n : names)
            if (n.find('/') == std::string::npos) bare.push_back(std::move(n));
        root_.readahead(std::move(bare));
    }
    bool exists(std::string_view name) override {
        std::string_view leaf;
        Dir* d = where(name, leaf);
        return d && d->exists(leaf);
    }
    bool cancreate(std::string_view name) override { return root_.cancreate(name); }
    std::optional<FileStamp> stamp(std::string_view name) override {
        std::string_view leaf;
        Dir* d = where(name, leaf);
        return d ? d->stamp(leaf) : std::nullopt;
    }
    std::unique_ptr<OutFile> create(std::string_view name, FileKind kind) override { return root_.create(name, kind); }
    Removal remove_regular(std::string_view name) override {
        std::string_view leaf;
        Dir* d = where(name, leaf);
        return d ? d->remove_regular(leaf) : Removal::missing;
    }
    Removal remove(std::string_view name) override { return root_.remove(name); }
    bool rename_over(std::string_view from, std::string_view to) override { return root_.rename_over(from, to); }
    bool lock() override { return root_.lock(); }
    bool sync() override { return root_.sync(); }
    std::vector<DirEntry> list() override { return root_.list(); }
    std::unique_ptr<Dir> subdir(std::string_view name) override { return root_.subdir(name); }
    ReportFile open_report(std::string_view path, std::string_view mark) override {
        return root_.open_report(path, mark);
    }

private:
    // The directory that holds the last component of `name` (given in
    // `leaf`); null when the name is no plain path or a directory of it
    // cannot be opened.
    Dir* where(std::string_view name, std::string_view& leaf) {
        // A name of the root itself (the most of them) is found without a
        // look from its end.
        if (name.find('/') == std::string_view::npos) {
            leaf = name;
            return &root_;
        }
        const std::size_t slash = name.rfind('/');
        if (!plainpath(name)) return nullptr;
        leaf = name.substr(slash + 1);
        const std::string path(name.substr(0, slash));
        if (auto it = open_.find(path); it != open_.end()) return it->second.get();
        // A few directories are kept open; beyond them all are let go (and
        // opened again from the root when needed).
        if (open_.size() >= kKeep) open_.clear();
        Dir* d = &root_;
        std::unique_ptr<Dir> made;
        std::string_view rest = path;
        std::string at;
        for (;;) {
            const std::size_t s = rest.find('/');
            const std::string_view part = rest.substr(0, s);
            at += (at.empty() ? "" : "/") + std::string(part);
            if (auto it = open_.find(at); it != open_.end()) {
                d = it->second.get();
            } else {
                made = d->subdir(part);
                if (!made) return nullptr;
                d = made.get();
                open_[at] = std::move(made);
            }
            if (s == std::string_view::npos) return d;
            rest.remove_prefix(s + 1);
        }
    }

    static constexpr std::size_t kKeep = 64;
    Dir& root_;
    std::map<std::string, std::unique_ptr<Dir>> open_;
};

}  // namespace

std::unique_ptr<Dir> treedir(Dir& root) { return std::make_unique<TreeDir>(root); }

}  // namespace zorv::host
