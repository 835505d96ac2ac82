// Collecting the fragments of partial messages.
#include "decode/mime/partials.hpp"

namespace zorv::mime {

std::optional<std::vector<std::string>> Partials::add(const Partial& p, const std::string& file) {
    if (p.number < 1 || p.number > kMostFragments || p.total > kMostFragments) return std::nullopt;
    auto [it, fresh] = sets_.try_emplace(p.id);
    if (fresh) order_.push_back(p.id);
    Set& s = it->second;
    const bool agreed = !s.disagrees;
    if (p.total > 0 && s.total == 0) s.total = p.total;
    if (p.total > 0 && p.total != s.total) s.disagrees = true;
    if (s.total > 0 && (p.number > s.total || (!s.files.empty() && s.files.rbegin()->first > s.total))) s.disagrees = true;
    if (s.done) {
        if (agreed && s.disagrees) spoiled_ = s.joined;
        return std::nullopt;
    }
    s.files.emplace(p.number, file);
    if (s.total == 0 || static_cast<int>(s.files.size()) < s.total) return std::nullopt;
    // Numbers past the total do not belong to the set.
    std::vector<std::string> files;
    for (int k = 1; k <= s.total; ++k) {
        const auto f = s.files.find(k);
        if (f == s.files.end()) return std::nullopt;
        files.push_back(f->second);
    }
    s.done = true;
    s.joined = files;
    return files;
}

bool Partials::disagrees(const std::string& id) const {
    const auto it = sets_.find(id);
    return it != sets_.end() && it->second.disagrees;
}

std::vector<Partials::Incomplete> Partials::incomplete() const {
    std::vector<Incomplete> out;
    for (const std::string& id : order_) {
        const Set& s = sets_.at(id);
        if (s.done) continue;
        Incomplete i;
        i.id = id;
        i.total = s.total;
        // The map gives rising numbers, with files in step. Neither list is empty, as add() stores
        // a fragment in each set it makes.
        for (const auto& [n, f] : s.files) {
            i.numbers.push_back(n);
            i.files.push_back(f);
        }
        out.push_back(std::move(i));
    }
    return out;
}

}  // namespace zorv::mime
