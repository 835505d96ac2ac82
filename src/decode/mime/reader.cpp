// The MIME reader's line-driven state machine.
#include "decode/mime/reader.hpp"

#include "decode/base64/kernel.hpp"

namespace zorv::mime {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

Transfer transferof(const HeaderBlock& b) {
    const Field* f = b.find("content-transfer-encoding");
    if (!f) return Transfer::plain;
    const std::string v = lowered(trimmed(f->value));
    if (v == "base64") return Transfer::base64;
    if (v == "quoted-printable") return Transfer::quotedprintable;
    if (v == "x-uuencode" || v == "x-uue" || v == "uuencode" || v == "x-uu") return Transfer::uuencode;
    // An encoding not listed counts as plain, so endheaders() treats such a part as text even when
    // it has a name.
    return Transfer::plain;
}

}  // namespace

std::optional<std::array<unsigned char, 16>> contentmd5(std::string_view value) {
    value = trimmed(value);
    // 16 bytes: five whole groups and one of a single byte, "==" after it.
    if (value.size() != 24 || value[22] != '=' || value[23] != '=') return std::nullopt;
    std::array<int, 22> v{};
    for (std::size_t k = 0; k < 22; ++k)
        if ((v[k] = base64::value(static_cast<unsigned char>(value[k]))) < 0) return std::nullopt;
    std::array<unsigned char, 16> out{};
    std::size_t at = 0;
    for (std::size_t k = 0; k + 3 < 22; k += 4) {
        const unsigned bits = static_cast<unsigned>(v[k] << 18 | v[k + 1] << 12 | v[k + 2] << 6 | v[k + 3]);
        out[at++] = static_cast<unsigned char>(bits >> 16);
        out[at++] = static_cast<unsigned char>(bits >> 8);
        out[at++] = static_cast<unsigned char>(bits);
    }
    // The last byte: six bits and the top two of the next character,
    // whose other bits are zero in a digest written whole.
    if ((v[21] & 15) != 0) return std::nullopt;
    out[at] = static_cast<unsigned char>(v[20] << 2 | v[21] >> 4);
    return out;
}

std::optional<Reader::Match> Reader::boundaryof(std::string_view line) const {
    if (line.size() < 2 || line[0] != '-' || line[1] != '-') return std::nullopt;
    // The innermost level is tried first, so it wins when a line would fit several.
    for (std::size_t k = depthstack_.size(); k-- > 0;) {
        const std::string& b = depthstack_[k].boundary;
        if (line.size() < 2 + b.size() || line.compare(2, b.size(), b) != 0) continue;
        std::string_view rest = line.substr(2 + b.size());
        bool close = false;
        if (rest.size() >= 2 && rest[0] == '-' && rest[1] == '-') {
            close = true;
            rest.remove_prefix(2);
        }
        // Only blanks may follow the boundary. With "a" and "ab" open, "--ab--" closes "ab", while
        // "--abc" matches neither and stays an ordinary line.
        if (trimmed(rest).empty()) return Match{k, close};
    }
    return std::nullopt;
}

Step Reader::endheaders() {
    cut_ = cut_ || block_.cut();
    const bool toplevel = toplevel_;
    toplevel_ = false;
    if (block_.fields().empty() && !block_.cut()) {
        // No MIME field: a plain text body.
        state_ = State::text;
        return {};
    }
    if (toplevel) {
        // It holds the few MIME fields alone: a copy costs little.
        top_ = block_;
        mime_ = block_.find("content-type") || block_.find("content-transfer-encoding");
    }
    const Field* ctf = block_.find("content-type");
    const Structured ct = ctf ? parsestructured(ctf->value) : Structured{"text", "plain", {}};
    if (toplevel) {
        partial_ = partialof(ct);
        if (partial_) {
            // The body is a piece of another message, read once all its
            // pieces are together.
            state_ = State::text;
            return {};
        }
    }
    if (ct.type == "multipart") {
        const Param* b = ct.param("boundary");
        if (b && !b->value.utf8.empty() && b->value.utf8.size() <= kBoundaryLimit && depthstack_.size() < kDepthLimit) {
            depthstack_.push_back({b->value.utf8});
            state_ = State::preamble;
            return {};
        }
    }
    if (ct.type == "message" && ct.subtype == "rfc822" && depthstack_.size() < kDepthLimit) {
        // The body is a message of its own: its header block comes next.
        block_ = HeaderBlock{true};
        state_ = State::headers;
        return {};
    }
    const Transfer transfer = transferof(block_);
    Text name;
    if (const Field* d = block_.find("content-disposition")) {
        const Structured disp = parsestructured(d->value);
        if (const Param* p = disp.param("filename")) name = p->value;
    }
    if (name.utf8.empty())
        if (const Param* p = ct.param("name")) name = p->value;
    if (transfer != Transfer::plain && !name.utf8.empty()) {
        attachment_ = Attachment{};
        attachment_.transfer = transfer;
        attachment_.name = std::move(name);
        attachment_.type = ct.type + "/" + ct.subtype;
        attachment_.inmultipart = !depthstack_.empty();
        if (const Field* f = block_.find("content-md5")) attachment_.md5 = contentmd5(f->value);
        state_ = State::attachment;
        return {Kind::opens};
    }
    state_ = State::text;
    return {};
}

Step Reader::anyline(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // No multipart is open around such a body, so a line that looks like a boundary is data and
    // only finish() ends it.
    if (state_ == State::attachment && !attachment_.inmultipart) return {Kind::data};
    // The boundary test comes before the states are looked at, so a boundary also ends a part
    // whose headers never reached their empty line.
    const std::optional<Match> m = state_ == State::headers && toplevel_ ? std::nullopt : boundaryof(line);
    if (m) {
        Step step;
        if (state_ == State::attachment) {
            step.kind = Kind::closes;
            // The level is compared before the stack is cut. With three levels open, a match at
            // level 2 is the part's own boundary, and one at level 0 gives outer and leaves one
            // level.
            step.how = m->level + 1 == depthstack_.size() ? Close::boundary : Close::outer;
        }
        // The multiparts inside this one end here.
        depthstack_.resize(m->level + 1);
        // A closing boundary also drops its own level, and the lines after it are text until a
        // boundary of an enclosing level comes. An opening one keeps the level and starts a fresh
        // header block.
        if (m->close) {
            depthstack_.pop_back();
            state_ = State::epilogue;
        } else {
            block_ = HeaderBlock{true};
            state_ = State::headers;
        }
        return step;
    }
    switch (state_) {
    case State::headers:
        // Until started_ is set, line() passes every top header line on to here, so this test sees
        // the first line whatever it begins with.
        if (toplevel_ && !started_) {
            // A mailbox's "From " line may stand before the header block.
            if (!mboxline_ && line.substr(0, 5) == "From ") {
                // Only one such line is passed over; a second must pass the field test below like
                // any other.
                mboxline_ = true;
                return {};
            }
            // A file that does not begin with a header field has no header
            // block: all of it is text.
            if (!HeaderBlock::fieldline(line)) {
                toplevel_ = false;
                state_ = State::text;
                return {};
            }
            started_ = true;
        }
        if (line.empty()) return endheaders();
        block_.add(line);
        return {};
    case State::attachment:
        return {Kind::data};
    case State::preamble:
    case State::text:
    case State::epilogue:
        return {};
    }
    return {};
}

std::optional<Close> Reader::finish() {
    if (state_ != State::attachment) return std::nullopt;
    // Leaving the attachment state makes a second call return nothing, so the end is told once.
    state_ = State::epilogue;
    return attachment_.inmultipart ? Close::unclosed : Close::end;
}

}  // namespace zorv::mime
