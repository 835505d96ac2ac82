// What the BinHex decoder keeps between lines and input files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "article/article.hpp"
#include "decode/binhex/binhex.hpp"

namespace zorv {

struct BinhexLines {
    std::optional<binhex::Stream> stream;  // the open stream
    std::string name;            // its name, as the header gives it (the outputs' names come from it)
    bool rsrcout = false;        // the open output is its resource fork
    bool indata = false;         // the current input file's lines are in its data now
    std::size_t width = 0;       // the length of its first line
    bool closed = false;         // its closing colon has been read
    std::optional<Article> file; // the input whose lines it took last
    bool pending = false;        // the current line was read ahead and is still to be taken
    std::optional<Article> markerfile;  // the input in which a "(This file must be converted" line stood
};

}  // namespace zorv
