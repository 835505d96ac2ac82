// MIME header fields: a header block gathered line by line (folded lines
// joined, names in any letter case, every field and the block bounded),
// Content-Type and Content-Disposition with their parameters (quoted
// strings, RFC 2231 continuations and character sets), and RFC 2047
// encoded words, all made UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::mime {

// Bounds: a field longer than this is cut (and the block marked), a block
// keeps at most this many fields.
inline constexpr std::size_t kFieldLimit = 16 * 1024;
inline constexpr std::size_t kFieldsLimit = 512;

struct Field {
    std::string name;   // lower case
    std::string value;  // the folded lines joined, leading blanks of the value gone
};

// The header lines of a message or a body part, up to the empty line that
// ends them.
class HeaderBlock {
public:
    // mimeonly: only the fields a MIME reader reads are kept (Content-*
    // and MIME-Version); the others are passed over without a copy.
    explicit HeaderBlock(bool mimeonly = false) : mimeonly_(mimeonly) {}
    // Takes the next line of the block (not the empty line that ends it).
    // A line that is neither a field nor the continuation of one is passed
    // over.
    void add(std::string_view line);
    // A line that is no part of the last field came (and was passed over).
    void endfield() { open_ = false; }
    // The first field of that name (lower case), or null.
    const Field* find(std::string_view name) const;
    const std::vector<Field>& fields() const { return fields_; }
    // A field was cut at the bound, or fields were left out.
    bool cut() const { return cut_; }
    // Whether a line reads as a header field ("name:" of printable
    // characters, no blank before the colon).
    static bool fieldline(std::string_view line);

private:
    std::vector<Field> fields_;
    bool mimeonly_ = false;
    bool cut_ = false;
    bool open_ = false;  // the last line went into the last field, which may go on
};

// A text as UTF-8, from the character set it was written in.
struct Text {
    std::string utf8;
    // The character set was not one known here (or the bytes were not of
    // it): the text keeps its bytes, each byte outside ASCII standing as
    // it came, for the naming rules to make safe.
    bool known = true;
    std::string charset;  // as given, lower case
};
// utf-8, us-ascii (and ascii), iso-8859-1 (latin1) are known.
Text tocharset(std::string_view bytes, std::string_view charset);

// The words of an RFC 2047 text decoded: "=?charset?B?...?=" and
// "=?charset?Q?...?=", the blanks between two such words dropped, every
// other character kept.
Text decodewords(std::string_view value);

// A Content-Type or Content-Disposition value: the lower-case type (and
// subtype) and the parameters, names lower case.  RFC 2231 continuations
// (name*0, name*1*, ...) are joined in their order and their
// percent-escapes and character set applied; a parameter given both plainly
// and in pieces takes the pieces.
struct Param {
    std::string name;
    Text value;
};
struct Structured {
    std::string type;     // "multipart" (or the disposition: "attachment")
    std::string subtype;  // "mixed" (empty for a disposition)
    std::vector<Param> params;
    const Param* param(std::string_view name) const;
};
Structured parsestructured(std::string_view value);

// RFC 2046 message/partial: its id, number and total (total only on some
// fragment, usually the last).
struct Partial {
    std::string id;
    int number = 0;
    int total = 0;  // 0: not given on this fragment
};
// The fragment's parameters, when it is one: message/partial with an id
// and a number from 1 on.
std::optional<Partial> partialof(const Structured& type);

}  // namespace zorv::mime
