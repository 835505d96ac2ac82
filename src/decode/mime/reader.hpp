// The MIME reader: a message taken line by line, its header block, and for
// multipart bodies the parts between their boundaries, nested multiparts
// too.  It tells for each line whether it is text (headers, boundaries,
// preambles, text parts: what the uu loop reads as it always has) or data
// of the attachment now open, and when an attachment opens and how it
// ended.  An attachment is a leaf part in base64, quoted-printable or
// x-uuencode that carries a file name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode/mime/header.hpp"

namespace zorv::mime {

enum class Transfer { plain, base64, quotedprintable, uuencode };

struct Attachment {
    Transfer transfer = Transfer::plain;
    // The file name: Content-Disposition filename=, else Content-Type
    // name=, as UTF-8.  It is a name to be made safe, never a path.
    Text name;
    std::string type;  // "application/octet-stream"
    // The part lies inside a multipart body: only its boundary ends it
    // whole.  Otherwise it is the message's own body, ended by the end of
    // the message.
    bool inmultipart = false;
    // The MD5 of the decoded body, as its Content-MD5 field gives it (24
    // characters of base64); none when the field is missing or not such a
    // digest.
    std::optional<std::array<unsigned char, 16>> md5;
};

// A Content-MD5 value: the 16 bytes its base64 gives, blanks around it
// passed over; none for anything else.
std::optional<std::array<unsigned char, 16>> contentmd5(std::string_view value);

// How an attachment ended.
enum class Close {
    boundary,  // at a boundary of its own multipart: whole
    outer,     // at the boundary of a multipart around its own, whose close never came
    end,       // at the end of the message: whole for a body that is not a multipart's part
    unclosed,  // at the end of the message, its boundary never came
};
inline bool wholeclose(Close c, bool inmultipart) {
    return c == Close::boundary || (c == Close::end && !inmultipart);
}

enum class Kind {
    text,    // not part of an attachment's data
    opens,   // text (the empty line after a part's headers); the attachment opens after it
    data,    // a line of the open attachment's body
    closes,  // text (a boundary); the open attachment ended before it
};

struct Step {
    Kind kind = Kind::text;
    Close how = Close::boundary;  // for closes
};

class Reader {
public:
    // Bounds on what a hostile message can make the reader keep.
    static constexpr std::size_t kDepthLimit = 16;
    static constexpr std::size_t kBoundaryLimit = 200;

    // The next line of the message, its line end not included (a CR before
    // it may be).
    Step line(std::string_view line) {
        // Text outside any multipart (a plain article's body) holds nothing
        // more for the reader.
        if (state_ == State::text && depthstack_.empty()) return {};
        // A header field the reader does not keep ends the field before it.
        if (state_ == State::headers && toplevel_ && started_ && !line.empty() && !mimefirst(line[0])) {
            block_.endfield();
            return {};
        }
        return anyline(line);
    }
    // The end of the message: how the open attachment ended, if one is open.
    std::optional<Close> finish();

    // The attachment opened at the last opens step.
    const Attachment& attachment() const { return attachment_; }
    // An attachment is open: the lines that follow are its data up to its end.
    bool inattachment() const { return state_ == State::attachment; }
    // The message's own header block has a Content-Type or a
    // Content-Transfer-Encoding.
    bool mime() const { return mime_; }
    const std::optional<Partial>& partial() const { return partial_; }
    // A header block of the message was cut at its bounds.
    bool cut() const { return cut_; }
    // The message's top header block: to join fragments of a partial
    // message, and for the caller's own tests.
    const HeaderBlock& top() const { return top_; }

private:
    enum class State { headers, preamble, text, attachment, epilogue };
    struct Level {
        std::string boundary;
    };
    // The first character of a line that may matter in a header block: a
    // kept field's (Content-*, MIME-Version) or a continuation's.
    static bool mimefirst(char c) { return c == 'C' || c == 'c' || c == 'M' || c == 'm' || c == ' ' || c == '\t'; }
    Step anyline(std::string_view line);
    // What the header block just ended makes of the part's body.
    Step endheaders();
    // The level whose boundary the line is, and whether it closes it.
    struct Match {
        std::size_t level;
        bool close;
    };
    std::optional<Match> boundaryof(std::string_view line) const;

    State state_ = State::headers;
    bool toplevel_ = true;   // the header block is the message's own
    bool started_ = false;   // a line of the top header block was seen
    bool mboxline_ = false;  // a mailbox "From " line came first
    HeaderBlock block_{true};
    HeaderBlock top_{true};
    std::vector<Level> depthstack_;
    Attachment attachment_;
    std::optional<Partial> partial_;
    bool mime_ = false;
    bool cut_ = false;
};

}  // namespace zorv::mime
