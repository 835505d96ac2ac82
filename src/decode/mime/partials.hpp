// The fragments of partial messages (message/partial) met in a run: kept by
// their id until every number from 1 to the total has come, then handed on
// in number order to be read as one message.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "decode/mime/header.hpp"

namespace zorv::mime {

class Partials {
public:
    // A set holds at most this many fragments; a larger total is not believed.
    static constexpr int kMostFragments = 10000;

    // Takes the fragment found in `file`.  Returns the files of its set in
    // number order when this fragment completes it (once).  A second
    // fragment of a number already held is passed over.
    std::optional<std::vector<std::string>> add(const Partial& p, const std::string& file);
    // The fragments of the set disagree about it: two of them give
    // different totals, or one has a number above the total.  A set joined
    // so is not proven whole.
    bool disagrees(const std::string& id) const;
    // A set joined before a fragment of it disagreed: the files it was
    // joined from, once, when the fragment that disagrees is added .
    std::optional<std::vector<std::string>> spoiled() { return std::exchange(spoiled_, std::nullopt); }

    struct Incomplete {
        std::string id;
        int total = 0;             // 0: no fragment gave it
        std::vector<int> numbers;  // those present, in order
        std::vector<std::string> files;
    };
    // The sets not completed.
    std::vector<Incomplete> incomplete() const;

private:
    struct Set {
        int total = 0;
        std::map<int, std::string> files;
        bool done = false;
        bool disagrees = false;
        std::vector<std::string> joined;  // once done
    };
    std::optional<std::vector<std::string>> spoiled_;
    std::map<std::string, Set> sets_;
    std::vector<std::string> order_;  // ids in the order first met
};

}  // namespace zorv::mime
