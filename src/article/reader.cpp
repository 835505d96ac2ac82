#include "article/reader.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "article/mbox.hpp"

namespace zorv {

namespace {

// A run of ">" longer than this at a line's start is taken as it stands.
constexpr std::size_t kMostQuotes = 4096;

class ArticleIn final : public host::InFile {
public:
    ArticleIn(std::shared_ptr<ArticleSource> source, const Article& a)
        : src_(std::move(source)), offset_(a.offset), left_(a.length), whole_(a.length == 0), unquote_(a.unquote) {}

    std::optional<host::FileStamp> stamp() const override { return src_->in->stamp(); }

protected:
    std::span<const unsigned char> rawblock() override {
        host::InFile& in = *src_->in;
        while (src_->pos < offset_) {
            const auto a = in.ahead();
            if (a.empty()) return {};
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(a.size(), offset_ - src_->pos));
            in.consume(n);
            src_->pos += n;
        }
        // A block that holds only the start of a line not yet known to be
        // quoted gives nothing yet: the next block is taken with it.
        for (;;) {
            std::span<const unsigned char> a;
            if (whole_ || left_ > 0) a = in.ahead();
            if (a.empty()) {
                // The end: what was carried goes as it stands.
                out_ = std::move(carry_);
                carry_.clear();
                return {reinterpret_cast<const unsigned char*>(out_.data()), out_.size()};
            }
            const std::size_t n = whole_ ? a.size() : static_cast<std::size_t>(std::min<std::uint64_t>(a.size(), left_));
            in.consume(n);
            src_->pos += n;
            if (!whole_) left_ -= n;
            if (!unquote_ && carry_.empty()) return a.first(n);
            std::string work = std::move(carry_);
            carry_.clear();
            work.append(reinterpret_cast<const char*>(a.data()), n);
            unquoted(work, !whole_ && left_ == 0);
            if (!out_.empty() || carry_.empty()) return {reinterpret_cast<const unsigned char*>(out_.data()), out_.size()};
        }
    }

private:
    // `work` into out_, a line >*From but the article's first losing one
    // ">"; the start of a last line that may yet be such a line is carried
    // (unless `last`: nothing follows).
    void unquoted(const std::string& work, bool last) {
        out_.clear();
        out_.reserve(work.size());
        std::size_t i = 0;
        while (i < work.size()) {
            if (atstart_ && !firstline_) {
                const std::size_t q = std::min(work.find_first_not_of('>', i), work.size());
                if (q > i) {
                    const bool undecided = q - i <= kMostQuotes && work.size() - q < 5 && !last &&
                                           std::string_view("From ").starts_with(std::string_view(work).substr(q));
                    if (undecided) {
                        carry_ = work.substr(i);
                        return;
                    }
                    if (std::string_view(work).substr(q).starts_with("From ") && q - i <= kMostQuotes) {
                        ++i;
                        ++src_->unquoted;
                    }
                }
            }
            const std::size_t nl = work.find('\n', i);
            const std::size_t stop = nl == std::string::npos ? work.size() : nl + 1;
            out_.append(work, i, stop - i);
            atstart_ = nl != std::string::npos;
            if (atstart_) firstline_ = false;
            i = stop;
        }
    }

private:
    std::shared_ptr<ArticleSource> src_;
    std::uint64_t offset_;
    std::uint64_t left_;
    bool whole_;
    bool unquote_;
    bool atstart_ = true;    // the next byte begins a line
    bool firstline_ = true;  // that line is the article's first
    std::string carry_;      // the start of a line not yet known to be quoted
    std::string out_;
};

class HeldIn final : public host::InFile {
public:
    explicit HeldIn(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

protected:
    std::span<const unsigned char> rawblock() override {
        if (given_) return {};
        given_ = true;
        return {reinterpret_cast<const unsigned char*>(bytes_->data()), bytes_->size()};
    }

private:
    std::shared_ptr<const std::string> bytes_;
    bool given_ = false;
};

class TextIn final : public host::InFile {
public:
    explicit TextIn(std::string bytes) : bytes_(std::move(bytes)) {}

protected:
    std::span<const unsigned char> rawblock() override {
        if (given_) return {};
        given_ = true;
        return {reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size()};
    }

private:
    std::string bytes_;
    bool given_ = false;
};

}  // namespace

std::unique_ptr<host::InFile> openarticle(std::shared_ptr<ArticleSource> source, const Article& article) {
    if (!source || !source->in || source->pos > article.offset) return nullptr;
    return std::make_unique<ArticleIn>(std::move(source), article);
}

std::unique_ptr<host::InFile> openheld(const Article& article, std::shared_ptr<ArticleSource>* source) {
    if (!article.content) return nullptr;
    auto held = std::make_shared<ArticleSource>(ArticleSource{std::make_unique<HeldIn>(article.content), article.file, 0});
    if (source) *source = held;
    return openarticle(std::move(held), article);
}

std::unique_ptr<host::InFile> textfile(std::string bytes) { return std::make_unique<TextIn>(std::move(bytes)); }

std::size_t splitfile(host::InFile& in, const std::string& name, const std::function<void(FoundArticle&&)>& take,
                      const std::function<void(std::uint64_t, std::size_t)>& progress) {
    // The stamp of the file as its reading begins: a file that changes
    // while it is split is not the one its articles will be read from.
    const auto stamp = in.stamp();
    mbox::Splitter s;
    std::optional<FoundArticle> first;  // held until a second one shows the file is an mbox
    std::size_t count = 0;
    auto found = [&](mbox::Splitter::Found&& f) {
        FoundArticle fa;
        fa.article.file = name;
        fa.article.offset = f.offset;
        fa.article.length = f.length - f.separator;
        fa.article.number = static_cast<int>(++count);
        fa.article.stamp = stamp;
        fa.article.unquote = !f.measured;
        fa.head = std::move(f.head);
        if (count == 1) {
            first = std::move(fa);
            return;
        }
        if (first) {
            take(std::move(*first));
            first.reset();
        }
        take(std::move(fa));
    };
    for (auto a = in.ahead(); !a.empty(); a = in.ahead()) {
        s.feed(a);
        in.consume(a.size());
        if (s.nombox()) return 0;
        for (auto& f : s.take()) found(std::move(f));
        // The article whose "From " line was seen last is begun too.
        if (progress) progress(in.readin(), count + 1);
    }
    s.finish();
    for (auto& f : s.take()) found(std::move(f));
    return count >= 2 ? count : 0;
}

std::vector<FoundArticle> splitfile(host::InFile& in, const std::string& name) {
    std::vector<FoundArticle> out;
    splitfile(in, name, [&](FoundArticle&& f) { out.push_back(std::move(f)); });
    return out;
}

}  // namespace zorv
