// The begin-base64 form's lines.
#include "decode/base64/armor.hpp"

#include "decode/base64/kernel.hpp"

namespace zorv::base64 {

constexpr std::string_view kKey = "begin-base64 ";

bool armorbegin(std::string_view line) { return line.substr(0, kKey.size()) == kKey; }

std::optional<std::string> armorname(std::string_view line, bool word) {
    if (!armorbegin(line)) return std::nullopt;
    std::size_t at = kKey.size();
    while (at < line.size() && line[at] != ' ') ++at;
    std::string name;
    if (word) {
        for (++at; at < line.size() && line[at] != ' ' && line[at] != '\r' && line[at] != '\n'; ++at)
            name.push_back(line[at]);
        return name;
    }
    for (++at; at < line.size() && line[at] != '\n'; ++at) name.push_back(line[at]);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r')) name.pop_back();
    return name;
}

bool armorend(std::string_view line) {
    if (line.substr(0, 4) != "====") return false;
    for (char c : line.substr(4))
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

bool datashaped(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    std::size_t pads = 0;
    // "QQ==" leaves "QQ"; a third "=" stays and is judged with the other characters below.
    while (!line.empty() && line.back() == '=' && pads < 2) {
        line.remove_suffix(1);
        ++pads;
    }
    if (line.empty()) return false;
    for (char c : line)
        if (value(static_cast<unsigned char>(c)) < 0) return false;
    return true;
}

}  // namespace zorv::base64
