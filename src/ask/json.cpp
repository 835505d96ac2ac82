#include "ask/json.hpp"

namespace zorv {

namespace {

// The length of the valid UTF-8 sequence at s[k], or 0 when none starts
// there (overlong forms, surrogates and code points past U+10FFFF are not
// valid).
std::size_t utf8at(std::string_view s, std::size_t k) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(k);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (k + n > s.size()) return 0;
    if (b(k + 1) < lo || b(k + 1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(k + i) < 0x80 || b(k + i) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string jsonstring(std::string_view s, bool& exact) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (std::size_t k = 0; k < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        const std::size_t n = utf8at(s, k);
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD; the bytes go into the _bytes field
            exact = false;
            ++k;
            continue;
        }
        if (n == 1) {
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(static_cast<char>(c));
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\t') {
                out += "\\t";
            } else if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 15]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(s[k + 1]) < 0xA0) {
            // The C1 controls (U+0080 to U+009F) are escaped too: a terminal
            // that shows the file takes some of them as commands.
            out += "\\u00";
            const unsigned char d = static_cast<unsigned char>(s[k + 1]);
            out.push_back(kHex[d >> 4]);
            out.push_back(kHex[d & 15]);
        } else if (n == 3 && c == 0xE2 && static_cast<unsigned char>(s[k + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[k + 2]) == 0xA8 || static_cast<unsigned char>(s[k + 2]) == 0xA9)) {
            // U+2028 and U+2029 end lines for some readers.
            out += static_cast<unsigned char>(s[k + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
        } else {
            out.append(s.substr(k, n));
        }
        k += n;
    }
    out.push_back('"');
    return out;
}

std::string base64of(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t k = 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
    for (; k + 3 <= bytes.size(); k += 3) {
        const unsigned v = b(k) << 16 | b(k + 1) << 8 | b(k + 2);
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    if (k < bytes.size()) {
        const unsigned v = b(k) << 16 | (k + 1 < bytes.size() ? b(k + 1) << 8 : 0u);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(k + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

void JsonObject::key(std::string_view k) {
    if (text_.size() > 1) text_.push_back(',');
    bool exact = true;
    text_ += jsonstring(k, exact);
    text_.push_back(':');
}

JsonObject& JsonObject::str(std::string_view k, std::string_view value) {
    key(k);
    bool exact = true;
    text_ += jsonstring(value, exact);
    if (!exact) {
        key(std::string(k) + "_bytes");
        text_ += '"' + base64of(value) + '"';
    }
    return *this;
}

JsonObject& JsonObject::num(std::string_view k, std::int64_t value) {
    key(k);
    text_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::unum(std::string_view k, std::uint64_t value) {
    key(k);
    text_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::boolean(std::string_view k, bool value) {
    key(k);
    text_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::null(std::string_view k) {
    key(k);
    text_ += "null";
    return *this;
}

JsonObject& JsonObject::raw(std::string_view k, std::string_view json) {
    key(k);
    text_ += json;
    return *this;
}

JsonObject& JsonObject::strings(std::string_view k, const std::vector<std::string>& values) {
    std::string list = "[";
    for (const std::string& v : values) {
        if (list.size() > 1) list.push_back(',');
        bool exact = true;
        std::string s = jsonstring(v, exact);
        if (exact)
            list += s;
        else
            list += "{\"text\":" + s + ",\"text_bytes\":\"" + base64of(v) + "\"}";
    }
    list.push_back(']');
    return raw(k, list);
}

std::string jsonarray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& i : items) {
        if (out.size() > 1) out.push_back(',');
        out += i;
    }
    out.push_back(']');
    return out;
}

JsonObject record(std::string_view type) {
    JsonObject o;
    o.num("schema_version", kReportSchema).str("type", type);
    return o;
}

bool ReportSink::put(const JsonObject& rec) {
    if (!on()) return true;
    return putline(rec.done() + "\n");
}

bool ReportSink::putline(std::string_view line) {
    if (!on()) return true;
    if (file->write(line)) {
        written += line.size();
        return true;
    }
    // Part of the line may be in the file: it goes, so that a script
    // reads complete records only (standard output cannot be cut back).
    failed = true;
    file->cutback(written);
    return false;
}

}  // namespace zorv
