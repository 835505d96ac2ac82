// The decoder of MIME attachments: the reader (which sees every line the
// line reader reads) tells when an attachment opens; its body is decoded
// here in its transfer encoding up to the boundary that ends it, or the end
// of the message.  Base64 is taken straight from the reader's buffer by the
// kernel, which passes over line ends; a line that does not begin with
// base64 (a boundary, padding, anything stray) is read as a line.  The
// fragments of a partial message are read once their set is complete, in
// number order, as one message.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "article/reader.hpp"
#include "decode/decode.hpp"
#include "decode/digest/md5.hpp"
#include "decode/mime/body.hpp"
#include "decode/mime/mimeloop.hpp"
#include "decode/mime/partials.hpp"
#include "decode/mime/reader.hpp"

namespace zorv {

namespace {

// The MIME side of the current input file: its reader sees every line the
// line reader reads (the decoder is the reader's watcher), so that
// boundaries and header blocks are known whichever decoder reads the lines.
// The Content-MD5 of the open attachment, checked against the bytes it
// decodes to.  A quoted-printable body is text: its digest may be of its
// canonical form, every line feed as CR LF.
struct Md5Check {
    std::array<unsigned char, 16> expected{};
    digest::Md5 plain;
    digest::Md5 canonical;
    bool text = false;
    unsigned char last = 0;  // the byte before the next ones
    void update(const unsigned char* p, std::size_t n);
    bool matches();
};

struct MimeLines {
    std::optional<mime::Reader> reader;  // for the current input file
    mime::Step step;                     // what the reader made of the line read last
    bool quiet = false;                  // the line read now is the rest of a line it saw
    bool claimed = false;                // the open attachment has its output
    bool fragment = false;               // the file's fragment of a partial message is registered
    std::optional<mime::Body> body;      // the open attachment's decoder
    std::optional<Md5Check> md5;         // its Content-MD5, when it has one
    bool disagree = false;               // the set just completed disagrees on its total
    // Sets joined before a fragment of theirs disagreed with them, each by
    // the files it was joined from.
    std::vector<std::vector<std::string>> spoiled;
    mime::Partials partials;             // fragments of partial messages, for the whole run
    std::vector<std::string> joined;     // a set just completed, to be read as one message
    std::vector<Article> fragments;      // the articles the sets' fragments were found in
    // Decoded bytes waiting to be written, where the output file gives no
    // room of its own to decode into.
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t waiting = 0;         // how many
    unsigned char* into = nullptr;   // the output file's room that the step taken now writes into
};

// The decoder's part of the run: a new reader for each input file, which
// watches every line read.
struct MimeState final : EncodingState, LineWatcher {
    MimeLines m;

    void newfile(Decoding& d) override {
        m.reader.emplace();
        m.step = {};
        m.claimed = false;
        m.fragment = false;
        d.dec.watcher = this;
    }
    void line(const Decoder& dec) override {
        if (!m.reader || m.quiet) return;
        m.step = m.reader->line(std::string_view(dec.inline_.get(), static_cast<std::size_t>(dec.length)));
        if (!m.fragment && m.reader->partial()) {
            m.fragment = true;
            // A fragment is named by its article's label; the article is
            // kept, to be opened again when its set is complete.
            const std::string label = dec.input.label();
            if (std::none_of(m.fragments.begin(), m.fragments.end(),
                             [&](const Article& a) { return a.label() == label; }))
                m.fragments.push_back(dec.input);
            const mime::Partial& p = *m.reader->partial();
            if (auto set = m.partials.add(p, label)) {
                m.joined = std::move(*set);
                m.disagree = m.partials.disagrees(p.id);
            }
            if (auto set = m.partials.spoiled()) m.spoiled.push_back(std::move(*set));
        }
    }
    // A set just completed is read once the open output has ended: it
    // does not end that output.
    bool waits() const override { return !m.joined.empty(); }
    void filedone(Decoding& d) override {
        if (!m.spoiled.empty()) spoiledfragments(d);
    }
    void report(Decoding& d) override;
    // No attachment open, no fragment of a partial message seen (the sets
    // are the whole run's).
    bool idle() const override {
        return !m.body && !m.md5 && m.joined.empty() && m.spoiled.empty() && m.fragments.empty() &&
               m.waiting == 0;
    }
    bool admits(const EncodingState&) const override { return true; }
    void absorb(EncodingState& ahead, const Absorbing&) override {
        MimeLines& a = static_cast<MimeState&>(ahead).m;
        m.reader = std::move(a.reader);
        m.step = a.step;
        m.quiet = a.quiet;
        m.fragment = a.fragment;
    }

private:
    void spoiledfragments(Decoding& d);
};

std::unique_ptr<EncodingState> makestate() { return std::make_unique<MimeState>(); }

MimeLines& mimelines(Decoding& d) { return d.states.of<MimeState>(kMimeEncoding).m; }
const MimeLines& mimelines(const Decoding& d) { return d.states.of<MimeState>(kMimeEncoding).m; }

// Decoded bytes gather up to this much before they are written.
constexpr std::size_t kBufferSize = 1 << 20;

// x-uuencode bodies hold a begin line of their own: the uu decoder takes them.
bool decodedhere(const mime::Attachment& a) {
    return a.transfer == mime::Transfer::base64 || a.transfer == mime::Transfer::quotedprintable;
}

bool mimeclaims(const Decoding& d) {
    const MimeLines& m = mimelines(d);
    if (!m.joined.empty()) return true;
    return m.reader && m.reader->inattachment() && !m.claimed && decodedhere(m.reader->attachment());
}

// The buffer holds kBufferSize bytes and room for what one step may add.
constexpr std::size_t kStepRoom = host::kSpaceLeast;

void flush(Decoding& d) {
    MimeLines& m = mimelines(d);
    if (m.md5 && m.buffer) m.md5->update(m.buffer.get(), m.waiting);
    if (m.buffer) streamsink(d).append(m.buffer.get(), m.waiting);
    m.waiting = 0;
}

// Room for the bytes of one step, at least n (n at most kStepRoom); *size
// tells how much there is.  The bytes go straight into the output file's
// own room where it gives one (what waits here written out first), else
// into the buffer, what waits written out first when n would not fit.
unsigned char* room(Decoding& d, std::size_t n, std::size_t* size = nullptr) {
    MimeLines& m = mimelines(d);
    std::span<unsigned char> own = streamsink(d).space(n);
    if (!own.empty() && m.waiting > 0) {
        flush(d);
        own = streamsink(d).space(n);
    }
    if (!own.empty()) {
        m.into = own.data();
        if (size) *size = own.size();
        return own.data();
    }
    m.into = nullptr;
    if (!m.buffer) m.buffer = std::make_unique_for_overwrite<unsigned char[]>(kBufferSize + kStepRoom);
    if (m.waiting + n > kBufferSize + kStepRoom) flush(d);
    if (size) *size = kBufferSize + kStepRoom - m.waiting;
    return m.buffer.get() + m.waiting;
}

// The step wrote n bytes into the room room() gave: into the output
// file's room they are written now (the digest taken over them first),
// into the buffer they wait.
void grow(Decoding& d, std::size_t n) {
    MimeLines& m = mimelines(d);
    if (!m.into) {
        m.waiting += n;
        return;
    }
    if (m.md5) m.md5->update(m.into, n);
    streamsink(d).wrote(m.into, n);
    m.into = nullptr;
}

// Opens the output of an attachment.
void openattachment(Decoding& d, const mime::Attachment& a) {
    MimeLines& m = mimelines(d);
    if (!a.name.known)
        say(d.voice, fmt("File Name in an Unknown Character Set (%s), Its Other Bytes Become _\n",
                         {a.name.charset.empty() ? std::string("none") : a.name.charset}));
    m.body.emplace(a.transfer);
    m.waiting = 0;
    m.into = nullptr;
    m.md5.reset();
    if (a.md5) {
        m.md5.emplace();
        m.md5->expected = *a.md5;
        m.md5->text = a.transfer == mime::Transfer::quotedprintable;
    }
    // The bytes of a name in an unknown character set mean no character
    // known here (the 8.3 form changes them anyway).
    std::string name = a.name.utf8;
    if (!a.name.known)
        for (char& c : name)
            if (static_cast<unsigned char>(c) >= 0x80) c = '_';
    openoutput(d, std::move(name), kMimeEncoding);
    if (!d.out.failed())
        say(d.voice, fmt("Start to Write => %s                  \r", {d.out.streamed->outfilename}),
            fmt("Start to Write => %s\n", {d.out.streamed->outfilename}));
}

// One line of the open attachment's body.
void bodyline(Decoding& d, std::string_view line) {
    MimeLines& m = mimelines(d);
    // Reserving the room may write out what waits, so the size is taken after it.
    unsigned char* out = room(d, mime::Body::room(line.size()));
    grow(d, m.body->line(line.data(), line.size(), out));
}

// The attachment ends, as the reader says: its verdict goes into its record.
void closeattachment(Decoding& d, mime::Close how) {
    MimeLines& m = mimelines(d);
    unsigned char* out = room(d, base64::kSlack);
    grow(d, m.body->finish(out));
    flush(d);
    std::string what = m.body->what();
    const auto add = [&what](const char* t) { what += (what.empty() ? "" : ", ") + std::string(t); };
    if (how == mime::Close::unclosed) add("its boundary never came");
    if (how == mime::Close::outer) add("its multipart was never closed");
    if (!what.empty()) damaged(d, what);
    // The digest its Content-MD5 gives, over the bytes decoded.
    if (m.md5 && d.out.current()) {
        Evidence& e = evidence::item(d.out.current()->evidence, Evidence::Kind::digest);
        if (m.md5->matches())
            evidence::settle(e, true);
        else
            evidence::markwrong(e, "its Content-MD5 does not match");
    }
    m.md5.reset();
    // The end of a message that is this one body is no mark of the end of
    // its data: only a last line that shows it proves nothing was cut.
    if (how == mime::Close::end && !m.body->lastshown()) unproven(d, "its last line does not show the end of its data");
    finishoutput(d, OutputEnd::endline);
    m.body.reset();
    m.claimed = false;
}

// Takes base64 straight from the reader's buffer while the kernel finds
// nothing but alphabet characters and line ends; stops at the start of a
// line it does not take (left for the line reader), after the rest of a
// line it stopped inside (taken here as a line), or at the end of the data.
void bulkbase64(Decoding& d) {
    Decoder& dec = d.dec;
    MimeLines& m = mimelines(d);
    host::InFile& in = *dec.ifp;
    bool took = false;
    unsigned char before = '\n';  // the character taken last: the loop starts at a line's start
    for (;;) {
        const auto buf = in.ahead();
        if (buf.empty()) break;
        // A step whose bytes fit the room it is given (outroom(n) at most
        // its size).
        std::size_t size = 0;
        unsigned char* out = room(d, kStepRoom, &size);
        const std::size_t n = std::min<std::size_t>(buf.size(), (size - base64::kSlack) / 3 * 4);
        std::size_t used = 0;
        grow(d, m.body->run(reinterpret_cast<const char*>(buf.data()), n, out, &used));
        in.consume(used);
        if (used > 0) before = buf[used - 1];
        took = took || used > 0;
        if (used == n) continue;
        // Stopped before a character of the buffer: at a line's start the
        // line is the line reader's; inside a line its rest is data.
        const bool linestart = before == '\n' || (in.crlines() && before == '\r');
        if (!linestart) {
            m.quiet = true;
            readline(dec);
            m.quiet = false;
            bodyline(d, std::string_view(dec.inline_.get(), static_cast<std::size_t>(dec.length)));
            before = '\n';
            if (!dec.endfile) continue;
        }
        break;
    }
    if (took) datalines(d, 1);
}

// The body of the attachment just opened, to its end.
const Encoding* bodytake(Decoding& d) {
    Decoder& dec = d.dec;
    MimeLines& m = mimelines(d);
    const bool b64 = m.reader->attachment().transfer == mime::Transfer::base64;
    while (!dec.endfile) {
        if (b64) {
            bulkbase64(d);
            if (dec.endfile) break;
        }
        readline(dec);
        if (dec.endfile && dec.length == 0) break;
        if (m.step.kind == mime::Kind::closes) {
            closeattachment(d, m.step.how);
            return findstart(d);
        }
        bodyline(d, std::string_view(dec.inline_.get(), static_cast<std::size_t>(dec.length)));
        datalines(d, 1);
    }
    // The message ends here: so does its attachment.
    if (const auto how = m.reader->finish()) closeattachment(d, *how);
    return nullptr;
}

// The fragments of a partial message, read in number order as one message.
void readjoined(Decoding& d, const std::vector<std::string>& files, bool disagree) {
    if (disagree) say(d.voice, fmt("Partial Message Fragments Disagree on Their Total => %s\n", {files.front()}));
    mime::Reader reader;
    Decoder sub;
    bool open = false;
    bool lost = false;  // a fragment could not be read: what follows lacks its text
    // The fragments are named by their articles' labels.
    const auto article = [&d](const std::string& label) {
        for (const Article& a : mimelines(d).fragments)
            if (a.label() == label) return a;
        return Article(label);
    };
    const auto inputs = [&]() {
        std::vector<OutputRecord::Input> in;
        for (const std::string& f : files) in.push_back({article(f), 1});
        return in;
    };
    for (const std::string& f : files) {
        const Article a = article(f);
        if (a.whole()) {
            sub.ifp = d.dir.open_text(a.file);
        } else if (a.content) {
            sub.ifp = openheld(a);
        } else if (auto in = d.dir.open_text_at(a.file, a.offset, a.length)) {
            sub.ifp = openarticle(std::make_shared<ArticleSource>(ArticleSource{std::move(in), a.file, a.offset}), a);
        }
        if (!sub.ifp) {
            say(d.voice, fmt("Could not Open %s\r", {f}), fmt("Could not Open %s\n", {f}));
            if (open) damaged(d, "a fragment could not be read");
            lost = true;
            continue;
        }
        // The fragment's own header block goes; its body is the message's text.
        bool body = false;
        sub.endfile = false;
        while (!sub.endfile) {
            readline(sub);
            if (sub.endfile && sub.length == 0) break;
            const std::string_view line(sub.inline_.get(), static_cast<std::size_t>(sub.length));
            if (!body) {
                body = line.empty() || line == "\r";
                continue;
            }
            const mime::Step s = reader.line(line);
            if (s.kind == mime::Kind::opens && decodedhere(reader.attachment())) {
                openattachment(d, reader.attachment());
                mimelines(d).claimed = true;
                d.out.current()->inputs = inputs();
                if (lost) damaged(d, "a fragment could not be read");
                if (disagree) unproven(d, "its fragments disagree on their total");
                open = true;
            } else if (s.kind == mime::Kind::data && open) {
                bodyline(d, line);
            } else if (s.kind == mime::Kind::closes && open) {
                closeattachment(d, s.how);
                open = false;
            }
        }
        sub.ifp.reset();
    }
    if (const auto how = reader.finish(); how && open) closeattachment(d, *how);
}

}  // namespace

void Md5Check::update(const unsigned char* p, std::size_t n) {
    if (n == 0) return;
    plain.update(p, n);
    if (!text) return;
    // Each line feed without a carriage return before it gets one.
    std::size_t from = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (p[k] != '\n' || (k > 0 ? p[k - 1] : last) == '\r') continue;
        canonical.update(p + from, k - from);
        canonical.update("\r", 1);
        from = k;
    }
    canonical.update(p + from, n - from);
    last = p[n - 1];
}

bool Md5Check::matches() { return plain.finish() == expected || (text && canonical.finish() == expected); }

namespace {

void mimestart(Decoding& d) {
    MimeLines& m = mimelines(d);
    if (!m.joined.empty()) return;
    m.claimed = true;
    openattachment(d, m.reader->attachment());
}

const Encoding* mimetake(Decoding& d) {
    MimeLines& m = mimelines(d);
    if (!m.joined.empty()) {
        const std::vector<std::string> files = std::move(m.joined);
        m.joined.clear();
        readjoined(d, files, m.disagree);
        m.disagree = false;
        return findstart(d);
    }
    return bodytake(d);
}

}  // namespace

const Encoding kMimeEncoding{"mime", mimeclaims, mimestart, mimetake, nullptr, nullptr, makestate};

void MimeState::spoiledfragments(Decoding& d) {
    // A fragment in it disagreed with a partial message joined already:
    // the outputs read from that set are not proven whole.
    for (const std::vector<std::string>& files : m.spoiled) {
        say(d.voice, fmt("Partial Message Fragments Disagree on Their Total => %s\n", {d.dec.input.label()}));
        for (OutputRecord& o : d.out.finished) {
            bool same = o.inputs.size() == files.size();
            for (std::size_t k = 0; same && k < files.size(); ++k) same = o.inputs[k].article.label() == files[k];
            if (same)
                evidence::markunproven(evidence::item(o.evidence, Evidence::Kind::stream),
                                       "its fragments disagree on their total");
        }
    }
    m.spoiled.clear();
}

void MimeState::report(Decoding& d) {
    // The partial messages whose fragments did not all come, one line each.
    for (const mime::Partials::Incomplete& i : m.partials.incomplete()) {
        std::string have;
        for (int n : i.numbers) have += (have.empty() ? "" : ",") + std::to_string(n);
        say(d.voice, fmt("Partial Message Incomplete (%s of %s Fragments: %s), Not Decoded => %s\n",
                         {std::to_string(i.numbers.size()), i.total ? std::to_string(i.total) : std::string("?"),
                          have, i.files.front()}));
    }
}

}  // namespace zorv
