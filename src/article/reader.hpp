// Reading an article: the stretch of its file that it is, as a file of its
// own, and the splitting of a file into its articles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "article/article.hpp"
#include "host/files.hpp"

namespace zorv {

// An open file that articles are read from one after the other: an article
// that begins at or after what was read goes on reading it, so the articles
// of an mbox in file order cost one read of it.
struct ArticleSource {
    std::unique_ptr<host::InFile> in;
    std::string file;
    std::uint64_t pos = 0;  // its bytes taken so far
    std::size_t unquoted = 0;  // lines that lost a ">" (see openarticle())
};

// The article's bytes of `source`, read in text mode as a file is; with
// its `unquote`, a line ">From " (any number of ">") but its first loses one
// ">".  Null when the source has read past the article's start.
std::unique_ptr<host::InFile> openarticle(std::shared_ptr<ArticleSource> source, const Article& article);

// An article whose bytes are held in memory (`content`), read as a file;
// `source`, when given, is set to what it is read from.
std::unique_ptr<host::InFile> openheld(const Article& article, std::shared_ptr<ArticleSource>* source = nullptr);

// Text in memory read as a file.
std::unique_ptr<host::InFile> textfile(std::string bytes);

// One article of a file, with its first bytes for the header scan.
struct FoundArticle {
    Article article;
    std::string head;
};
// Reads the file `name` from `in` (raw, to its end when it is an mbox):
// an mbox of two articles or more gives them, numbered from 1, stamped with
// the file as it was read and to be unquoted; any other file gives nothing
// (it is one article, the whole file).  Only the first line of a file that
// is no mbox is read.
std::vector<FoundArticle> splitfile(host::InFile& in, const std::string& name);
// The same, each article handed to `take` as soon as it is known (the
// first once the second is found), so that only one article's first bytes
// are held at a time; returns how many were handed on.  `progress`, when
// given, hears after each block how many bytes were read and how many
// articles begun.
std::size_t splitfile(host::InFile& in, const std::string& name, const std::function<void(FoundArticle&&)>& take,
                      const std::function<void(std::uint64_t, std::size_t)>& progress = {});

}  // namespace zorv
