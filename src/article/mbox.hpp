// The mbox splitter: finds where the messages of an mbox file begin, fed the
// file's bytes in pieces of any size (the file is never held whole).
//
// The rule:
// - A message begins at a "From " line: the word, a blank, a sender, and a
//   date (a month's name, a time of day and a four-digit year among the
//   words after the sender).  "From me to you" is no such line.
// - Such a line begins a message only at the start of the file or right
//   after an empty line; anywhere else it is body text.
// - A "Content-Length:" header (mboxcl, mboxcl2) is honoured when the body
//   it measures ends where a "From " line begins (right there, or after one
//   empty line), or at the end of the file: the body's lines then start no
//   message, whatever they look like.  When it points anywhere else it is
//   not believed, and the body is split by the rule above.  Such a body
//   was written as it is: its ">From " lines are not quoting.
// - The file is an mbox only when its first line is a "From " line.
// The articles are the stretches between the starts: joined they give the
// file back, byte for byte.  The empty line that ends a stretch (before the
// next "From " line, or at the end of the file) separates the messages and
// is no part of the message itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::mbox {

// Whether a line (without its line end) is a "From " line that can begin a
// message.
bool fromline(std::string_view line);

// Whether a line of an article's body is mboxrd-quoted: ">From ", with any
// number of ">" first.  Such a line loses one ">" when it is read.
bool quotedfrom(std::string_view line);

class Splitter {
public:
    // The first bytes of each article kept for its header scan.
    static constexpr std::size_t kHead = 16 * 1024;
    // Starts that a Content-Length may yet cancel, held at most; with more,
    // the header is not believed.
    static constexpr std::size_t kMostPending = 4096;

    struct Found {
        std::uint64_t offset = 0;  // where it begins
        std::uint64_t length = 0;  // its bytes, set once the next one is known (or the file ends)
        std::uint64_t separator = 0;  // of them, the empty line at its end that separates it from the next
        bool measured = false;        // its Content-Length was believed (its body is not quoted)
        std::string head;          // its first kHead bytes at most
    };

    // The next bytes of the file.
    void feed(std::span<const unsigned char> bytes);
    void feed(std::string_view bytes) {
        feed(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    }
    // The end of the file.
    void finish();

    // The articles whose length is known, in file order, taken out.
    std::vector<Found> take();

    // The file's first line is a "From " line (known once that line is read).
    bool ismbox() const { return mbox_; }
    // The file is known to be no mbox: its first line, or what came of it
    // so far, is no "From " line.
    bool nombox() const { return first_ ? linebuf_.size() >= 5 && !linebuf_.starts_with("From ") : !mbox_; }
    // Bytes fed so far.
    std::uint64_t size() const { return at_; }

private:
    struct Open {
        Found found;
        bool pending = false;  // a Content-Length being checked may cancel it
        std::uint64_t sepbefore = 0;  // the empty line right before it (its length; 0: none)
    };
    void line(std::uint64_t start, std::string_view text, std::uint64_t length);
    void begin(std::uint64_t offset, bool pending);
    void close(Found& f, std::uint64_t length, std::uint64_t separator);
    void resolve(bool honoured);

    std::uint64_t at_ = 0;         // bytes fed
    std::uint64_t linestart_ = 0;  // where the line being read began
    std::string linebuf_;          // its first kHead bytes, its line feed too
    bool first_ = true;            // no line read yet
    bool mbox_ = false;
    bool prevempty_ = true;        // the line before was empty (or there was none)
    std::uint64_t prevlength_ = 0;  // the length of the line before
    bool inheader_ = false;        // in the header of the message begun last
    std::optional<std::uint64_t> length_;  // its Content-Length
    // A Content-Length being checked: where its body ends (after one empty
    // line there, once gap_ is set), and how many starts wait on it.
    std::optional<std::uint64_t> target_;
    bool gap_ = false;
    std::size_t pendings_ = 0;
    std::vector<Open> open_;   // the article begun last, and the starts waiting after it
    std::vector<Found> done_;  // articles whose length is known
};

}  // namespace zorv::mbox
