// The uuencoder of the unit tests and the fuzz targets: data lines as a
// plain uuencoder writes them, 45 bytes a line, whole groups of four
// characters (a short last line padded), `zero` for the value 0 (a
// backquote, or a blank as older encoders write it).  Only the data lines:
// no begin, terminator or end line.
//
//   test::uulines(data)          // each line without its line end
//   test::uutext(data, "\r\n")   // the lines joined, each with that end
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::test {

inline std::vector<std::string> uulines(std::string_view data, char zero = '`') {
    auto ch = [zero](unsigned v) { return v == 0 ? zero : static_cast<char>(v + 32); };
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < data.size(); at += 45) {
        const std::size_t n = std::min<std::size_t>(45, data.size() - at);
        std::string line(1, ch(static_cast<unsigned>(n)));
        for (std::size_t g = 0; g < n; g += 3) {
            unsigned b[3] = {0, 0, 0};
            for (std::size_t k = 0; k < 3 && g + k < n; ++k) b[k] = static_cast<unsigned char>(data[at + g + k]);
            line += ch(b[0] >> 2);
            line += ch((b[0] & 3u) << 4 | b[1] >> 4);
            line += ch((b[1] & 15u) << 2 | b[2] >> 6);
            line += ch(b[2] & 63u);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

inline std::string uutext(std::string_view data, std::string_view end = "\n", char zero = '`') {
    std::string out;
    for (const std::string& line : uulines(data, zero)) (out += line) += end;
    return out;
}

}  // namespace zorv::test
