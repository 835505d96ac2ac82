#include "decode/binhex/binhex.hpp"

namespace zorv::binhex {

namespace {

constexpr std::array<signed char, 256> kValues = [] {
    std::array<signed char, 256> t{};
    for (auto& v : t) v = -1;
    for (std::size_t k = 0; k < kAlphabet.size(); ++k)
        t[static_cast<unsigned char>(kAlphabet[k])] = static_cast<signed char>(k);
    return t;
}();

constexpr std::array<std::uint16_t, 256> kCrcTable = [] {
    std::array<std::uint16_t, 256> t{};
    for (unsigned k = 0; k < 256; ++k) {
        std::uint16_t c = static_cast<std::uint16_t>(k << 8);
        for (int b = 0; b < 8; ++b) c = static_cast<std::uint16_t>(c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1);
        t[k] = c;
    }
    return t;
}();

constexpr unsigned char kRun = 0x90;

std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::string hex4(std::uint16_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string s(4, '0');
    for (int k = 3; k >= 0; --k, v = static_cast<std::uint16_t>(v >> 4)) s[static_cast<std::size_t>(k)] = digits[v & 15];
    return s;
}

}  // namespace

int value(unsigned char c) { return kValues[c]; }

std::uint16_t crc16(std::uint16_t crc, const unsigned char* p, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ p[k]) & 0xff]);
    return crc;
}

void Stream::feed(std::string_view text) {
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const int v = kValues[c];
        if (v < 0) {
            if (c != '\r' && c != '\n' && c != ' ' && c != '\t') ++stray_;
            continue;
        }
        bits_ = (bits_ << 6) | static_cast<std::uint32_t>(v);
        nbits_ += 6;
        if (nbits_ >= 8) {
            nbits_ -= 8;
            byte(static_cast<unsigned char>(bits_ >> nbits_));
            bits_ &= (1u << nbits_) - 1;
        }
    }
}

void Stream::byte(unsigned char b) {
    if (marker_) {
        marker_ = false;
        if (b == 0) {
            plain(kRun);
        } else if (!last_) {
            ++badruns_;
        } else {
            const unsigned char r = *last_;
            for (int k = 1; k < b; ++k) plain(r);
        }
        return;
    }
    if (b == kRun) {
        marker_ = true;
        return;
    }
    plain(b);
}

void Stream::headerbyte(unsigned char b) {
    head_.push_back(b);
    const std::size_t n = head_[0];
    // The name, then 19 bytes of fields, then the CRC.
    if (head_.size() < n + 22) return;
    const unsigned char* p = head_.data();
    Header h;
    h.name.assign(reinterpret_cast<const char*>(p + 1), n);
    p += 1 + n + 1;
    for (int k = 0; k < 4; ++k) h.type[static_cast<std::size_t>(k)] = static_cast<char>(p[k]);
    for (int k = 0; k < 4; ++k) h.creator[static_cast<std::size_t>(k)] = static_cast<char>(p[4 + k]);
    h.flags = static_cast<std::uint16_t>(p[8] << 8 | p[9]);
    h.datalength = be32(p + 10);
    h.rsrclength = be32(p + 14);
    headercheck_ = Check{static_cast<std::uint16_t>(p[18] << 8 | p[19]), crc16(0, head_.data(), n + 20)};
    header_ = std::move(h);
    head_.clear();
    head_.shrink_to_fit();
    left_ = header_->datalength;
    crc_ = 0;
    section_ = left_ > 0 ? Section::data : Section::datacrc;
}

void Stream::plain(unsigned char b) {
    last_ = b;
    switch (section_) {
    case Section::header:
        headerbyte(b);
        return;
    case Section::data:
    case Section::rsrc:
        (section_ == Section::data ? data_ : rsrc_).push_back(b);
        crc_ = crc16(crc_, &b, 1);
        if (--left_ == 0) section_ = section_ == Section::data ? Section::datacrc : Section::rsrccrc;
        return;
    case Section::datacrc:
    case Section::rsrccrc:
        given_ = static_cast<std::uint16_t>(given_ << 8 | b);
        if (++crcbytes_ < 2) return;
        (section_ == Section::datacrc ? datacheck_ : rsrccheck_) = Check{given_, crc_};
        crcbytes_ = 0;
        given_ = 0;
        crc_ = 0;
        if (section_ == Section::datacrc) {
            left_ = header_->rsrclength;
            section_ = left_ > 0 ? Section::rsrc : Section::rsrccrc;
        } else {
            section_ = Section::done;
        }
        return;
    case Section::done:
        ++extra_;
        return;
    }
}

std::string describe(const Stream& s, bool closed, bool rsrc) {
    std::string what;
    const auto add = [&](const std::string& w) { what += (what.empty() ? "" : ", ") + w; };
    const auto check = [&](const std::optional<Check>& c, const char* of) {
        if (c && !c->holds()) add(std::string(of) + " CRC " + hex4(c->computed) + ", " + hex4(c->given) + " given");
    };
    const bool hasrsrc = s.header() && s.header()->rsrclength > 0;
    if (!rsrc) {
        check(s.headercheck(), "header");
        check(s.datacheck(), "data fork");
        if (!s.datacheck()) add(closed ? "cut short" : "no closing colon");
    }
    if (rsrc || !hasrsrc) {
        check(s.rsrccheck(), "resource fork");
        if (s.datacheck() && s.section() != Section::done) add(closed ? "cut short" : "no closing colon");
        if (s.extra() > 0) add("bytes after its end");
    }
    if (s.stray() > 0) add("characters outside the BinHex alphabet");
    if (s.badruns() > 0) add("a repeat with nothing to repeat");
    return what;
}

}  // namespace zorv::binhex
