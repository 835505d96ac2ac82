#include "host/console.hpp"

#include <chrono>

#include "host/names.hpp"

namespace zorv::host {

namespace {

// The columns a character takes on a terminal: none for the marks that
// join the character before, two for the wide characters of East Asian
// scripts (and the emoji that terminals draw wide), one for the rest.
int columnsofchar(char32_t c) {
    struct Range {
        char32_t from, to;
    };
    static constexpr Range kJoining[] = {{0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
                                         {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}};
    static constexpr Range kWide[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
                                      {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
                                      {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},
                                      {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
                                      {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
    for (const Range& r : kJoining)
        if (c >= r.from && c <= r.to) return 0;
    for (const Range& r : kWide)
        if (c >= r.from && c <= r.to) return 2;
    return 1;
}

}  // namespace

std::string terminalsafe(std::string_view text, bool utf8) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 32 || c == 127) {
            out.push_back('?');
            ++at;
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++at;
        } else if (!utf8) {
            out.push_back(c <= 0x9F ? '?' : static_cast<char>(c));
            ++at;
        } else if (const Utf8 u = utf8at(text, at); u.length == 0) {
            out.push_back('?');  // one for each byte that is no part of a character
            ++at;
        } else {
            if (u.code <= 0x9F)
                out.push_back('?');
            else
                out.append(text.substr(at, u.length));
            at += u.length;
        }
    }
    return out;
}

int columnsof(std::string_view text, bool utf8) {
    if (!utf8) return static_cast<int>(text.size());
    int n = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8 u = utf8at(text, at);
        if (u.length == 0) {
            ++n;
            ++at;
        } else {
            n += columnsofchar(u.code);
            at += u.length;
        }
    }
    return n;
}

void BufferedConsole::write(std::string_view text) {
    if (!tty_) {
        buf_.append(text);
        if (buf_.size() >= 64 * 1024) flush();
        return;
    }
    // The line ends in the text: a carriage return ends a progress line,
    // which the next text other than a line end blanks out first.
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", from);
        const std::string_view piece = text.substr(from, end == std::string_view::npos ? std::string_view::npos
                                                                                        : end - from);
        if (!piece.empty()) {
            if (progress_ > 0) {
                flush();
                blankline(progress_);
                progress_ = 0;
            }
            buf_.append(piece);
            column_ += columnsof(piece, utf8_);
        }
        if (end == std::string_view::npos) break;
        if (text[end] == '\r') {
            if (column_ > 0) progress_ = column_;
        } else {
            progress_ = 0;
        }
        column_ = 0;
        buf_.push_back(text[end]);
        from = end + 1;
    }
    flush();
}

void BufferedConsole::writeforeign(std::string_view text) {
    if (!tty_)
        write(text);
    else
        write(terminalsafe(text, utf8_));
}

void BufferedConsole::flush() {
    if (buf_.empty()) return;
    emit(buf_);
    buf_.clear();
}

std::int64_t BufferedConsole::millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace zorv::host
