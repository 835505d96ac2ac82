// The subject parser: a Subject line of the fuzz bytes, read for its part
// number and total, checked against a plain model of the parser.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "harness.hpp"
#include "ordering/ordering.hpp"

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

struct Parsed {
    std::string line;  // the line, widened
    std::string subject;
    int left = 0, right = 0;
};

// The value of n digits, or 32768 for anything above 32767.
int value(const std::string& s, std::size_t from, std::size_t n) {
    long v = 0;
    for (std::size_t k = 0; k < n; ++k) {
        v = v * 10 + (s[from + k] - '0');
        if (v > 32767) return 32768;
    }
    return static_cast<int>(v);
}

// The last slash followed by a digit; the part number is the run of digits
// before it, widened with zeros to as many digits as the total.  A number
// above 32767 makes both numbers 0.  The text starts after "Subject:" and
// its blanks.
Parsed model(std::string line) {
    Parsed p;
    const std::size_t l = line.size();
    std::size_t spos = std::string::npos;
    for (std::size_t k = l; k-- > 0;)
        if (line[k] == '/' && k + 1 < l && digit(line[k + 1])) {
            spos = k;
            break;
        }
    if (spos != std::string::npos) {
        std::size_t rightn = 0, leftn = 0;
        while (spos + 1 + rightn < line.size() && digit(line[spos + 1 + rightn])) ++rightn;
        while (leftn < spos && digit(line[spos - 1 - leftn])) ++leftn;
        if (leftn >= 1) {
            const int left = value(line, spos - leftn, leftn);
            if (leftn < rightn) {
                const std::size_t d = rightn - leftn;
                line.insert(spos - leftn, d, '0');
                spos += d;
            }
            const int right = value(line, spos + 1, rightn);
            if (left <= 32767 && right <= 32767) {
                p.left = left;
                p.right = right;
            }
        }
    }
    std::size_t start = 8;
    while (start < l && line[start] == ' ') ++start;
    p.subject = line.substr(start);
    p.line = line;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv;
    // A header line as the header scan hands it on: no line feed, ended by
    // a NUL, shorter than the longest line the scan keeps.
    std::string line = "Subject:";
    for (std::size_t k = 0; k < size && line.size() < kLineLimit - 1; ++k) {
        const char c = static_cast<char>(data[k]);
        if (c == '\0' || c == '\n') break;
        line.push_back(c);
    }

    node n;
    n.filename = "a.01";
    n.subject = "stale";
    n.left = n.right = -1;
    get_subject(line, n);

    if (n.filename != "a.01") fuzz::fail("the parser changed the file name");
    if (n.left < 0 || n.left > 32767 || n.right < 0 || n.right > 32767)
        fuzz::fail("part numbers out of range: " + std::to_string(n.left) + "/" + std::to_string(n.right));

    const Parsed p = model(line);
    const std::string widened = parsesubject(line).line;
    if (n.subject != p.subject || n.left != p.left || n.right != p.right || widened != p.line)
        fuzz::fail("subject of [" + line + "]: got [" + n.subject + "] " + std::to_string(n.left) + "/" +
                   std::to_string(n.right) + " line [" + widened + "], expected [" + p.subject + "] " +
                   std::to_string(p.left) + "/" + std::to_string(p.right) + " line [" + p.line + "]");
    return 0;
}
