// The MIME reader: header fields, parameters with their continuations and
// character sets, encoded words, quoted-printable lines, and messages
// walked line by line into the attachments they hold and how each ended.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "decode/base64/base64.hpp"
#include "decode/digest/md5.hpp"
#include "decode/mime/body.hpp"
#include "decode/mime/partials.hpp"
#include "decode/mime/qp.hpp"
#include "decode/mime/reader.hpp"
#include "printing.hpp"

namespace zorv::mime {
namespace {

// Cuts the text at line feeds. A line feed at the very end adds no empty line, but a blank line
// inside is kept: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> splitlines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t nl = text.find('\n', at);
        const std::size_t end = nl == std::string::npos ? text.size() : nl;
        out.push_back(text.substr(at, end - at));
        // After a last line without a line feed this goes one past the size, which is why the loop
        // compares with < and not with !=.
        at = end + 1;
    }
    return out;
}

TEST(HeaderBlock, FoldedFieldsInAnyCaseBounded) {
    HeaderBlock b;
    // The stray continuation follows a line that is no field, so it must be dropped and not joined
    // to Content-Type, the last good field before it.
    for (const char* l : {"Subject: one", "CONTENT-TYPE: multipart/mixed;", "\tboundary=\"xyz\"", "not a field",
                          " stray continuation", "X-Empty:", "From poster at example"})
        b.add(l);
    ASSERT_NE(b.find("content-type"), nullptr);
    // Unfolding keeps the tab that began the continuation line; only the line break is gone.
    EXPECT_EQ(b.find("content-type")->value, "multipart/mixed;\tboundary=\"xyz\"");
    EXPECT_EQ(b.find("subject")->value, "one");
    EXPECT_EQ(b.find("x-empty")->value, "");
    // Subject, Content-Type and the empty X-Empty count as fields. The lines without a colon and
    // the stray continuation do not.
    EXPECT_EQ(b.fields().size(), 3u);
    EXPECT_FALSE(b.cut());
    // A field of 100 KiB, in one line and folded, is kept to the bound.
    HeaderBlock big;
    big.add("Content-Type: text/plain; name=" + std::string(100 * 1024, 'a'));
    // These continuations arrive when the value is already full, so the bound has to hold in the
    // folding path as well as for the first line.
    for (int k = 0; k < 2000; ++k) big.add(" " + std::string(50, 'b'));
    EXPECT_EQ(big.find("content-type")->value.size(), kFieldLimit);
    EXPECT_TRUE(big.cut());
}

struct ParamCase {
    std::string value;     // a Content-Type or Content-Disposition value
    std::string type;      // "type/subtype" (or "disposition/")
    std::string param;     // the parameter looked at
    std::string expected;  // its UTF-8 value
    // False when the bytes could not be turned into UTF-8, either because the character set is
    // unknown or because the bytes are invalid in the one named. The expected text then holds the
    // raw bytes.
    bool known = true;
};
void PrintTo(const ParamCase& c, std::ostream* os) { *os << test::legible(c.value) << " " << c.param; }
class Params : public ::testing::TestWithParam<ParamCase> {};

TEST_P(Params, ValueAsUtf8) {
    const ParamCase& c = GetParam();
    const Structured s = parsestructured(c.value);
    // A disposition has no subtype, so the joined text ends in the slash, as in "attachment/".
    EXPECT_EQ(s.type + "/" + s.subtype, c.type);
    const Param* p = s.param(c.param);
    // ASSERT and not EXPECT, because the lines below dereference p.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value.utf8, c.expected);
    EXPECT_EQ(p->value.known, c.known);
}

// The pieces of a split parameter are joined from number 0 up to the first gap: with 0, 1 and 3
// given, "a" and "b" make "ab", "lost" is left out, and the pieces win over the plain filename.
// Latin-1 FC becomes the two bytes C3 BC, while FF can never occur in UTF-8 and is kept as it is.
// The expected strings are split after an escape such as \x9c because a following b or e would be
// read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Mime, Params,
    ::testing::Values(
        ParamCase{"Multipart/Mixed; boundary=\"===============6021790296453181349==\"", "multipart/mixed", "boundary",
                  "===============6021790296453181349=="},
        ParamCase{"multipart/mixed; BOUNDARY=simple (a comment); charset=x", "multipart/mixed", "boundary", "simple"},
        ParamCase{"application/octet-stream; name=\"a \\\"quoted\\\" name.bin\"", "application/octet-stream", "name",
                  "a \"quoted\" name.bin"},
        ParamCase{"attachment; filename=plain.txt", "attachment/", "filename", "plain.txt"},
        // RFC 2231: one encoded value, pieces in any order, plain and encoded pieces.
        ParamCase{"attachment; filename*=utf-8''%C3%9Cberblick%20gr%C3%B6%C3%9Fer.txt", "attachment/", "filename",
                  "\xc3\x9c" "berblick gr\xc3\xb6\xc3\x9f" "er.txt"},
        ParamCase{"attachment; filename*1=\"part.txt\"; filename*0*=iso-8859-1'de'%FCber_", "attachment/", "filename",
                  "\xc3\xbc" "ber_part.txt"},
        ParamCase{"attachment; filename=\"fallback\"; filename*0=\"a\"; filename*1=\"b\"; filename*3=\"lost\"",
                  "attachment/", "filename", "ab"},
        ParamCase{"attachment; filename*=us-ascii'en'plain%2Etxt", "attachment/", "filename", "plain.txt"},
        // An unknown character set: the bytes are kept for the naming rules.
        ParamCase{"attachment; filename*=koi8-r''%F0%D2%C9.txt", "attachment/", "filename", "\xf0\xd2\xc9.txt",
                  false},
        ParamCase{"attachment; filename*=utf-8''%FF.txt", "attachment/", "filename", "\xff.txt", false},
        // RFC 2047 words in a parameter, as mailers write them.
        ParamCase{"application/pdf; name=\"=?UTF-8?B?w5xiZXJzaWNodC5wZGY=?=\"", "application/pdf", "name",
                  "\xc3\x9c" "bersicht.pdf"},
        ParamCase{"application/pdf; name=\"=?iso-8859-1?Q?R=E9sum=E9_2024?= =?utf-8?q?.pdf?=\"", "application/pdf",
                  "name", "R\xc3\xa9sum\xc3\xa9 2024.pdf"}));

TEST(EncodedWords, DecodedAndJoined) {
    // White space between two neighbouring encoded words is dropped, but the blanks around the
    // plain "and" stay. Both encodings give the same two bytes C3 A9.
    EXPECT_EQ(decodewords("=?utf-8?Q?caf=C3=A9?= and =?utf-8?B?w6k=?= =?utf-8?B?w6k=?=").utf8,
              "caf\xc3\xa9 and \xc3\xa9\xc3\xa9");
    // A word without its end, or with an encoding letter other than Q or B, stays as it was
    // written.
    EXPECT_EQ(decodewords("not =?encoded").utf8, "not =?encoded");
    EXPECT_EQ(decodewords("=?utf-8?X?bad?=").utf8, "=?utf-8?X?bad?=");
    // The Q encoding is undone even though the character set is unknown, so =E9 becomes the raw
    // byte E9 and the set's name is passed on for the caller to judge.
    const Text t = decodewords("=?x-unknown?Q?name=E9?=");
    EXPECT_FALSE(t.known);
    EXPECT_EQ(t.utf8, "name\xe9");
    EXPECT_EQ(t.charset, "x-unknown");
}

TEST(Partial, IdNumberTotal) {
    const auto p = partialof(parsestructured("message/partial; number=2; total=3;\n\t id=\"29320.1798166456@vm\""));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, "29320.1798166456@vm");
    EXPECT_EQ(p->number, 2);
    EXPECT_EQ(p->total, 3);
    EXPECT_EQ(partialof(parsestructured("message/partial; number=1; id=x"))->total, 0);
    // A number above its own total is a fragment still (its set is not
    // believed: see DisagreeingSetsAreNotProven).
    EXPECT_EQ(partialof(parsestructured("message/partial; id=x; number=4; total=3"))->number, 4);
    for (const char* bad : {"message/partial; number=1", "message/partial; id=x", "message/partial; id=x; number=0",
                            "message/partial; id=x; number=1a",
                            "message/rfc822; id=x; number=1"})
        EXPECT_FALSE(partialof(parsestructured(bad))) << bad;
}

TEST(QuotedPrintable, Lines) {
    QpDecoder q;
    std::string out;
    for (const char* l : {"caf=C3=A9 soft=", "break, =3D sign  ", "tab\t=", "", "lower =c3=a9", "bad =ZZ and =4", "end"}) {
        // Decoding does not lengthen a line except by one line feed, so 64 bytes hold each of
        // these short lines.
        unsigned char buf[64];
        const std::size_t n = q.line(l, std::strlen(l), buf);
        out.append(reinterpret_cast<const char*>(buf), n);
    }
    // The line feed of a hard break comes out with the line that follows, which is why "end" has
    // none. Blanks at a line's end are dropped, but the tab before a soft break stays, and the
    // empty line after it only ends that break.
    EXPECT_EQ(out, "caf\xc3\xa9 softbreak, = sign\ntab\t\nlower \xc3\xa9\nbad =ZZ and =4\nend");
    // Counted per bad escape and not per line: =ZZ and the cut-off =4 stand on the same line, and
    // both are kept as typed.
    EXPECT_EQ(q.damaged(), 2u);
}

// Fragments come in any order, the total on any one of them; a set is
// handed on once, complete, in number order; a doubled fragment counts once.
TEST(Partial, SetsCompleteInNumberOrder) {
    // The braces give id, number and total, with a total of 0 where the fragment does not tell it.
    Partials ps;
    EXPECT_FALSE(ps.add({"a", 3, 3}, "a3"));
    EXPECT_FALSE(ps.add({"b", 1, 0}, "b1"));
    EXPECT_FALSE(ps.add({"a", 1, 0}, "a1"));
    // The first copy is kept: the finished set below holds "a1", not "a1-again".
    EXPECT_FALSE(ps.add({"a", 1, 0}, "a1-again"));
    // The total of 3 came with fragment 3, so this last gap completes the set.
    const auto a = ps.add({"a", 2, 0}, "a2");
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (std::vector<std::string>{"a1", "a2", "a3"}));
    // A late copy must not open set "a" anew, or incomplete() would list two sets below.
    EXPECT_FALSE(ps.add({"a", 2, 0}, "a2-late"));
    EXPECT_FALSE(ps.add({"b", 3, 3}, "b3"));
    const auto open = ps.incomplete();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].id, "b");
    EXPECT_EQ(open[0].total, 3);
    // The numbers and the files run in parallel, so files[1] belongs to fragment 3. Number 2 is
    // the one still missing.
    EXPECT_EQ(open[0].numbers, (std::vector<int>{1, 3}));
    EXPECT_EQ(open[0].files, (std::vector<std::string>{"b1", "b3"}));
}

// Fragments that disagree on the total, or with a number above it, make
// their set unproven, whether that shows before the set completes or after
// it was joined (then the files it was joined from are told, once).
TEST(Partial, DisagreeingSetsAreNotProven) {
    Partials ps;
    EXPECT_FALSE(ps.add({"a", 1, 2}, "a1"));
    EXPECT_TRUE(ps.add({"a", 2, 0}, "a2"));
    EXPECT_FALSE(ps.disagrees("a"));
    EXPECT_FALSE(ps.spoiled());
    EXPECT_FALSE(ps.add({"a", 3, 3}, "a3"));
    EXPECT_TRUE(ps.disagrees("a"));
    EXPECT_EQ(ps.spoiled(), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_FALSE(ps.spoiled());
    EXPECT_FALSE(ps.add({"a", 4, 4}, "a4"));
    EXPECT_FALSE(ps.spoiled());

    EXPECT_FALSE(ps.add({"b", 1, 2}, "b1"));
    EXPECT_TRUE(ps.add({"b", 2, 3}, "b2"));
    EXPECT_TRUE(ps.disagrees("b"));
    EXPECT_FALSE(ps.spoiled());

    // A number above the total, come before the set is complete.
    EXPECT_FALSE(ps.add({"c", 3, 0}, "c3"));
    EXPECT_FALSE(ps.add({"c", 1, 2}, "c1"));
    EXPECT_TRUE(ps.add({"c", 2, 2}, "c2"));
    EXPECT_TRUE(ps.disagrees("c"));

    EXPECT_FALSE(ps.add({"d", 1, 2}, "d1"));
    EXPECT_TRUE(ps.add({"d", 2, 2}, "d2"));
    EXPECT_FALSE(ps.disagrees("d"));
}

// A Content-MD5 value is the 16 bytes of its base64, or nothing.
TEST(ContentMd5, SixteenBytesOrNothing) {
    const auto abc = digest::md5("abc", 3);
    EXPECT_EQ(contentmd5(" kAFQmDzST7DWlj99KOF/cg== \r"), abc);
    for (const char* bad : {"", "kAFQmDzST7DWlj99KOF/cg=", "kAFQmDzST7DWlj99KOF/ch==", "kAFQmDzST7DWlj99KOF/c!==",
                            "900150983cd24fb0d6963f7d28e17f72", "kAFQmDzST7DWlj99KOF/cg==kAFQ"})
        EXPECT_FALSE(contentmd5(bad)) << bad;
}

// Whether a base64 body's last line shows the end of its data, the text
// fed as the decode loop feeds it: in pieces of every size to the kernel,
// the rest of a line it stops inside as a line.
struct LastCase {
    const char* what;
    std::string text;
    bool shown;
};
void PrintTo(const LastCase& c, std::ostream* os) { *os << c.what; }
class LastLine : public ::testing::TestWithParam<LastCase> {};

TEST_P(LastLine, ShownInPiecesOfEverySize) {
    const LastCase& c = GetParam();
    for (std::size_t piece = 1; piece <= c.text.size(); ++piece) {
        Body b(Transfer::base64);
        std::vector<unsigned char> out(base64::outroom(c.text.size()) + c.text.size() + 16);
        std::size_t at = 0;
        while (at < c.text.size()) {
            const std::size_t n = std::min(piece, c.text.size() - at);
            std::size_t used = 0;
            b.run(c.text.data() + at, n, out.data(), &used);
            at += used;
            if (used == n) continue;
            // Stopped inside a line: its rest is taken as a line.
            std::size_t nl = c.text.find('\n', at);
            if (nl == std::string::npos) nl = c.text.size();
            b.line(c.text.data() + at, nl - at, out.data());
            at = nl + 1;
        }
        b.finish(out.data());
        EXPECT_EQ(b.lastshown(), c.shown) << "pieces of " << piece;
    }
}

const std::string kLine(76, 'A');

INSTANTIATE_TEST_SUITE_P(
    Cases, LastLine,
    ::testing::Values(LastCase{"short_last_line", kLine + "\n" + kLine + "\nQUJD\n", true},
                      LastCase{"all_lines_full", kLine + "\n" + kLine + "\n" + kLine + "\n", false},
                      LastCase{"padded_last_line", kLine + "\n" + std::string(72, 'A') + "QQ==\n", true},
                      LastCase{"full_last_line_then_empty_lines", kLine + "\n" + kLine + "\n\n\r\n\n", false},
                      LastCase{"short_line_then_empty_lines_crlf", kLine + "\r\n" + "QUJD  \r\n\r\n", true},
                      LastCase{"empty_lines_before_the_data", "\n\n" + kLine + "\n" + kLine + "\n", false},
                      LastCase{"short_line_without_line_feed", kLine + "\n" + kLine + "\nQUJD", true},
                      LastCase{"one_short_line", "QUJD\n", true},
                      LastCase{"one_full_line", kLine + "\n", false},
                      LastCase{"nothing", "\n\n", false}),
    [](const auto& i) { return std::string(i.param.what); });

// A message walked through the reader: every attachment with its name, its
// transfer encoding, its data lines and how it ended; "text" counts the
// lines left to the uu loop.
std::string walk(const std::string& message) {
    Reader r;
    std::ostringstream os;
    // data starts again at 0 with each attachment, while text runs on through the whole message.
    int data = 0, text = 0;
    bool open = false;
    const auto closed = [&](Close how) {
        // Indexed by the value of Close, so the names must stay in the order of that enum.
        static const char* const kHow[] = {"boundary", "outer", "end", "unclosed"};
        os << " " << data << " lines, " << kHow[static_cast<int>(how)] << ";";
        open = false;
    };
    for (const std::string& l : splitlines(message)) {
        const Step s = r.line(l);
        switch (s.kind) {
        case Kind::data: ++data; break;
        // The boundary that ends an attachment is no data of it, so it counts as a text line.
        case Kind::closes: closed(s.how); ++text; break;
        // Reported on the blank line that ends the part's header, when name and transfer encoding
        // are known. That line is counted as text, and the data begins with the next one.
        case Kind::opens: {
            // Must stay in the order of the transfer enum, whose value is the index.
            static const char* const kTransfer[] = {"plain", "base64", "qp", "uu"};
            const Attachment& a = r.attachment();
            os << " " << a.name.utf8 << " (" << kTransfer[static_cast<int>(a.transfer)] << ")";
            data = 0;
            open = true;
            ++text;
            break;
        }
        case Kind::text: ++text; break;
        }
    }
    // An attachment still open when the lines run out is closed here. No line belongs to this
    // close, so text does not grow.
    if (const auto how = r.finish()) closed(*how);
    (void)open;
    os << " text " << text;
    if (r.partial()) os << " partial " << r.partial()->id << " " << r.partial()->number << "/" << r.partial()->total;
    return os.str();
}

struct Message {
    // Also becomes the last part of the test's name, so it has to be unique and made of letters
    // and digits.
    const char* name;
    std::string text;
    std::string walked;
};
void PrintTo(const Message& m, std::ostream* os) { *os << m.name; }
class Messages : public ::testing::TestWithParam<Message> {};
TEST_P(Messages, WalkedIntoAttachments) { EXPECT_EQ(walk(GetParam().text), GetParam().walked); }

// Python's email package, as it writes a mail with a text and two files.
const std::string kTwo =
    "Subject: two files\nFrom: a@b\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"===============6021790296453181349==\"\n\n"
    "--===============6021790296453181349==\nContent-Type: text/plain; charset=\"utf-8\"\n"
    "Content-Transfer-Encoding: 7bit\n\nHello,\nhere are the files.\n\n"
    "--===============6021790296453181349==\nContent-Type: application/octet-stream\n"
    "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"one.bin\"\nMIME-Version: 1.0\n\n"
    "AAFiaW5hcnkAAWJpbmFyeQABYmluYXJ5AAFiaW5hcnkAAWJpbmFyeQABYmluYXJ5AAFiaW5hcnkA\nAWJpbmFyeQABYmluYXJ5AAFiaW5hcnk=\n\n"
    "--===============6021790296453181349==\nContent-Type: application/octet-stream\n"
    "Content-Transfer-Encoding: base64\nContent-Disposition: attachment;\n"
    " filename*=utf-8''%C3%9Cberblick%20gr%C3%B6%C3%9Fer.txt\nMIME-Version: 1.0\n\nc2Vjb25kIGZpbGUK\n\n"
    "--===============6021790296453181349==--\n";

// The blank line before a boundary counts as data, so one.bin has 3 lines: two of base64 and the
// empty one. In BoundaryNeverComes "--c" is no known boundary and is the third data line; its text
// count stays at the 6 lines up to the part's blank line, since finish() brings no line.
// SinglePartBody has no multipart around it, so running out of lines is a proper end and not
// "unclosed". NoHeaderBlock starts with a line that is no field, so the Content-Type after it is
// not obeyed.
INSTANTIATE_TEST_SUITE_P(
    Mime, Messages,
    ::testing::Values(
        Message{"TwoAttachments", kTwo,
                " one.bin (base64) 3 lines, boundary;"
                " \xc3\x9c" "berblick gr\xc3\xb6\xc3\x9f" "er.txt (base64) 2 lines, boundary; text 26"},
        Message{"Nested",
                "Content-Type: multipart/mixed; boundary=outer\n\npreamble\n--outer\n"
                "Content-Type: multipart/alternative; boundary=\"inner\"\n\n--inner\n\ntext\n--inner\n"
                "Content-Type: image/png; name=pic.png\nContent-Transfer-Encoding: BASE64\n\niVBO\n"
                "--inner--\nepilogue\n--outer\nContent-Type: text/plain; name=notes.txt\n"
                "Content-Transfer-Encoding: Quoted-Printable\n\nline=\n--outer--\n",
                " pic.png (base64) 1 lines, boundary; notes.txt (qp) 1 lines, boundary; text 20"},
        // The inner close never comes: the outer boundary ends the part.
        Message{"InnerNeverClosed",
                "Content-Type: multipart/mixed; boundary=outer\n\n--outer\n"
                "Content-Type: multipart/mixed; boundary=inner\n\n--inner\n"
                "Content-Disposition: attachment; filename=a.bin\nContent-Transfer-Encoding: base64\n\nQUJD\n"
                "--outer--\n",
                " a.bin (base64) 1 lines, outer; text 10"},
        Message{"BoundaryNeverComes",
                "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Disposition: attachment; filename=a.bin\n"
                "Content-Transfer-Encoding: base64\n\nQUJD\nQUJD\n--c\n",
                " a.bin (base64) 3 lines, unclosed; text 6"},
        Message{"SinglePartBody",
                "From me Mon Apr 3 1995\nSubject: x\nContent-Type: application/octet-stream; name=\"x.bin\"\n"
                "Content-Transfer-Encoding: base64\n\nQUJD\n--not a boundary\n",
                " x.bin (base64) 2 lines, end; text 5"},
        Message{"UuencodeAttachment",
                "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: application/octet-stream; name=u.bin\n"
                "Content-Transfer-Encoding: x-uuencode\n\nbegin 644 u.bin\n#86)C\n`\nend\n--b--\n",
                " u.bin (uu) 4 lines, boundary; text 7"},
        // Not outputs: a text part without a name, encoded parts without a
        // name, a name without an encoding; a plain article with a uu posting.
        Message{"NoOutputs",
                "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Transfer-Encoding: quoted-printable\n\n"
                "text=\n--b\nContent-Type: image/png\nContent-Transfer-Encoding: base64\n\niVBO\n--b\n"
                "Content-Type: text/plain; name=readme.txt\n\nread me\n--b--\n",
                " text 16"},
        Message{"PlainArticle",
                "Subject: pic.gif (1/1)\nMIME-Version: 1.0\nContent-Type: text/plain\n\nbegin 644 pic.gif\n#86)C\n`\nend\n",
                " text 8"},
        Message{"NoHeaderBlock", "M86)C\nContent-Type: multipart/mixed; boundary=b\n\n--b\n", " text 4"},
        Message{"Fragment",
                "Subject: f test (02/03)\nContent-Type: message/partial; number=2; total=3;\n\t id=\"29320.1@vm\"\n\n"
                "IaA7tmHw\n",
                " text 5 partial 29320.1@vm 2/3"},
        // A message inside a part.
        Message{"Forwarded",
                "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: message/rfc822\n\n"
                "Subject: inner\nContent-Type: application/zip; name=in.zip\nContent-Transfer-Encoding: base64\n\n"
                "UEsD\n--b--\n",
                " in.zip (base64) 1 lines, boundary; text 10"}),
    [](const auto& info) { return std::string(info.param.name); });

// However deep a hostile message nests its multiparts, the reader keeps a
// bounded stack, and a long run of boundaries costs no more than lines.
TEST(Reader, HostileNestingIsBounded) {
    Reader r;
    r.line("Content-Type: multipart/mixed; boundary=b0");
    r.line("");
    // Each round enters the innermost multipart and declares another inside it, so the message
    // names the boundaries b0 to b999.
    for (int k = 1; k < 1000; ++k) {
        r.line("--b" + std::to_string(k - 1));
        r.line("Content-Type: multipart/mixed; boundary=b" + std::to_string(k));
        r.line("");
    }
    // Boundary b15 must still be known after 984 deeper ones were declared, so the bound on the
    // stack may not push out this outer level.
    r.line("--b15");
    r.line("Content-Disposition: attachment; filename=deep.bin");
    r.line("Content-Transfer-Encoding: base64");
    EXPECT_EQ(r.line("").kind, Kind::opens);
    EXPECT_EQ(r.attachment().name.utf8, "deep.bin");
    // The open attachment belongs to b15, so the closing line of b0 ends it from further out.
    EXPECT_EQ(r.line("--b0--").how, Close::outer);
}

}  // namespace
}  // namespace zorv::mime
