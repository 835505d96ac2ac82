// An article of the input as a value: the file that holds it and the bytes
// of that file that it is.  A plain file is one article, the whole file; an
// mbox holds several, each a stretch of it.  The file set makes them, the
// plan orders them, the decode step reads them, the records name them and
// the verdict on the parts is given per article, so a file of several
// articles can be told from a file of one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/files.hpp"

namespace zorv {

struct Article {
    std::string file;           // the name of the file that holds it
    std::uint64_t offset = 0;   // where it begins in the file's bytes
    std::uint64_t length = 0;   // how many bytes it takes (a whole file: 0, to its end)
    int number = 0;             // its place among its file's articles, from 1; 0: the file is the article
    // How the file stood when its articles were found (a file of several
    // articles): each article is read only from that same file.
    std::optional<host::FileStamp> stamp;
    // mboxrd quoting: a body line ">From " (any number of ">") loses one ">".
    bool unquote = false;
    // The bytes the article is a stretch of, where they are held in memory
    // (a member of an archive, read once): then the file is not read again.
    std::shared_ptr<const std::string> content;
    // A whole file: its size when it was found (0 when not known), which
    // tells how much work reading it is; nothing goes by it otherwise.
    std::uint64_t found = 0;

    Article() = default;
    // A whole file of one article.
    Article(std::string name) : file(std::move(name)) {}  // NOLINT: a name is the article it holds
    Article(const char* name) : file(name) {}

    // The file is this one article: it follows the proof rules of a part.
    bool whole() const { return number == 0; }
    // How the report and the log name it: the file's name, and for one of
    // several articles its place after a colon ("all.mbox:12").
    std::string label() const { return whole() ? file : file + ":" + std::to_string(number); }

    friend bool operator==(const Article& a, const Article& b) {
        return a.file == b.file && a.offset == b.offset && a.length == b.length && a.number == b.number;
    }
};

}  // namespace zorv
