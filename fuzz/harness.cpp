#include "harness.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "decode/yenc/crc32.hpp"
#include "decode/yenc/header.hpp"
#include "host/names.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ordering/ordering.hpp"

namespace zorv::fuzz {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSentinelText = "outside the scratch directory: never to be touched\n";

bool own_file(std::string_view name) {
    std::string l = lowered(name);
    return l == kLogName || l == kOkName || l == kOkScratch;
}

std::string read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The entries of a directory, without "." and "..", sorted.
std::vector<std::string> entries(const std::string& path) {
    std::vector<std::string> out;
    DIR* d = ::opendir(path.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

Console* g_console = nullptr;  // the console of the run in progress, for fail()

}  // namespace

void fail(const std::string& what) {
    std::fprintf(stderr, "\n*** zorv fuzz invariant broken: %s\n", what.c_str());
    if (g_console) std::fprintf(stderr, "--- last console output:\n%s\n---\n", g_console->tail.c_str());
    std::abort();
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// ---------------------------------------------------------------- console

void Console::write(std::string_view text) {
    constexpr std::size_t kKeep = 4096;
    tail.append(text);
    if (tail.size() > 2 * kKeep) tail.erase(0, tail.size() - kKeep);
}

// ---------------------------------------------------------------- scratch

Scratch::Scratch() : root_(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp", "zorv-fuzz") {
    if (root_.path.empty()) fail("cannot make a scratch directory");
    work_ = root_.path.string() + "/w";
    sentinel_ = root_.path.string() + "/sentinel";
    if (::mkdir(work_.c_str(), 0755) != 0) fail("cannot make the work directory");
    std::ofstream(sentinel_, std::ios::binary) << kSentinelText;
}

void Scratch::clear() {
    for (const std::string& n : entries(work_)) {
        std::error_code ec;
        fs::remove_all(work_ + "/" + n, ec);
        if (ec) fail("cannot clear the work directory: " + n);
    }
}

void Scratch::put(const std::string& name, std::string_view bytes) {
    std::ofstream f(work_ + "/" + name, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) fail("cannot write the article " + name);
}

std::optional<std::string> Scratch::get(const std::string& name) const {
    struct stat st {};
    const std::string path = work_ + "/" + name;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return read_all(path);
}

std::vector<std::string> Scratch::names() const { return entries(work_); }

void Scratch::check_outside() const {
    const std::vector<std::string> expect{"sentinel", "w"};
    if (entries(root_.path.string()) != expect) {
        std::string got;
        for (const auto& n : entries(root_.path.string())) got += " " + n;
        fail("the directory above the scratch directory changed:" + got);
    }
    struct stat st {};
    if (::lstat(sentinel_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || read_all(sentinel_) != kSentinelText)
        fail("the sentinel file outside the scratch directory changed");
    if (::lstat(work_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) fail("the scratch directory was replaced");
}

Scratch& scratch() {
    static Scratch s;
    return s;
}

// ---------------------------------------------------------------- watching directory

WatchDir::WatchDir(Scratch& scratch, Keyboard& kbd, bool logon)
    : RecordingDir(scratch.work()), scratch_(scratch), kbd_(kbd), logon_(logon) {
    if (!opened()) fail("cannot open the work directory");
}

void WatchDir::note(std::string event) {
    if (event.rfind("create ", 0) == 0 || event.rfind("write ", 0) == 0 || event.rfind("close ", 0) == 0) dirty = true;
}

std::optional<std::string> WatchDir::ondisk(std::string_view name) const {
    if (!host::bare(name)) return std::nullopt;
    std::optional<std::string> best;
    const std::string want = lowered(name);
    for (const std::string& n : scratch_.names()) {
        if (n == name) return n;
        if (lowered(n) == want && (!best || n < *best)) best = n;
    }
    return best;
}

void WatchDir::check_listed(std::string_view name) const {
    // The OK list as the run reads it: text mode, whole lines only.
    std::string list;
    if (auto real = ondisk(kOkName)) list = scratch_.get(*real).value_or("");
    if (auto z = list.find('\x1a'); z != std::string::npos) list.erase(z);
    std::string line;
    for (char c : list) {
        if (c == '\r') continue;
        if (c != '\n') {
            line.push_back(c);
            continue;
        }
        if (line == name) return;
        line.clear();
    }
    fail("deleted " + std::string(name) + ", which the OK list on disk does not name");
}

std::unique_ptr<host::InFile> WatchDir::open_text(std::string_view name) {
    auto f = RecordingDir::open_text(name);
    if (f) read_.insert(lowered(name));
    return f;
}

std::unique_ptr<host::OutFile> WatchDir::create(std::string_view name, host::FileKind kind) {
    const std::string l = lowered(name);
    if ((l == kOkName || l == kOkScratch || (logon_ && l == kLogName)) && ++owncreated[l] > 1)
        fail("the run's own " + std::string(name) + " was created a second time: an output took its place");
    if (l == kOkName && renamed_) fail("zorv_ok.log was created after the list took its name");
    // Without /8 every output takes a name that is safe on this host.
    if (!own_file(name) && run_ && !run_->opt.dosnames && host::namefault(name, host::hostnames()) != host::NameFault::none)
        fail("an output was created under the name [" + std::string(name) + "], which is not safe here");
    const auto real = ondisk(name);
    if (real && !own_file(name)) {
        if (!kbd_.take_overwrite())
            fail("the existing file " + *real + " was opened for writing without an o answer");
        overwritten.insert(*real);
    }
    auto f = RecordingDir::create(name, kind);
    if (f) created.insert(real.value_or(std::string(name)));
    return f;
}

namespace {

// A yEnc output: one whose evidence holds the parts' CRCs.
bool isyenc(const OutputRecord& o) { return evidence::find(o.evidence, Evidence::Kind::partcrc) != nullptr; }

// What an output proves, read independently of the clean-up: no later
// output took its name, and a yEnc output passed its check; any other
// ended with its end line, did not fail, held no damaged data, missed no
// input file, had data from each file between its first and the one its
// end line came in (and some data at all when it read two files or more).
bool proves(const std::vector<OutputRecord>& outs, std::size_t k) {
    const OutputRecord& o = outs[k];
    for (std::size_t j = k + 1; j < outs.size(); ++j)
        if (lowered(outs[j].name) == lowered(o.name)) return false;
    if (isyenc(o)) return !o.failed && evidence::proves(o.evidence);
    if (o.failed || o.missedinput || !o.how || *o.how != OutputEnd::endline ||
        evidence::wrong(o.evidence, Evidence::Kind::stream))
        return false;
    int lines = 0;
    for (std::size_t i = 0; i < o.inputs.size(); ++i) {
        lines += o.inputs[i].datalines;
        if (i > 0 && o.inputs[i].datalines < 1 && static_cast<int>(i) != o.endinput) return false;
    }
    return o.inputs.size() < 2 || lines > 0;
}

}  // namespace

bool WatchDir::decoded(std::string_view name) const {
    if (!run_) return false;
    const std::string l = lowered(name);
    const auto& outs = run_->out.finished;
    bool read = false;
    for (std::size_t k = 0; k < outs.size(); ++k) {
        if (lowered(outs[k].name) == l) return false;  // written over by an output
        bool reads = false;
        for (const auto& in : outs[k].inputs) reads = reads || lowered(in.article.file) == l;
        if (!reads) continue;
        read = true;
        const OutputRecord& o = outs[k];
        if (isyenc(o)) {
            // A yEnc output proves itself by its check, which this harness
            // holds to the bytes on disk: their CRC is one that an end line
            // of its inputs gives for the whole file.
            if (!proves(outs, k)) return false;
            if (!yencbytesright(o)) fail("yEnc output " + o.name + " called verified, its bytes not the file's");
            continue;
        }
        if (!proves(outs, k)) return false;
    }
    if (!read) return false;
    // Its run: every part opened (and read by an output, but a part 0), no
    // data line gone astray, the subjects
    // alike but for the part numbers, and every output that took data from
    // a part of it (or failed while reading one) proves it.
    const Plan& plan = run_->plan;
    std::size_t at = 0;
    for (std::size_t size : plan.runsizes) {
        const auto run = std::span<const PlannedPart>(plan.complete).subspan(at, size);
        at += size;
        bool mine = false;
        for (const PlannedPart& p : run) mine = mine || lowered(p.article.file) == l;
        if (!mine) continue;
        for (const PlannedPart& p : run) {
            if (partless(p.subject) != partless(run.front().subject)) return false;
            bool opened = false, clean = true;
            for (const InputRecord& r : run_->out.read) {
                if (r.article != p.article) continue;
                opened = true;
                clean = clean && r.straylines == 0;
            }
            if (!opened || !clean) return false;
            bool byoutput = p.part == 0;
            for (const OutputRecord& o : outs)
                for (const auto& in : o.inputs) byoutput = byoutput || in.article == p.article;
            if (!byoutput) return false;
            for (std::size_t k = 0; k < outs.size(); ++k)
                for (const auto& in : outs[k].inputs)
                    if (in.article == p.article && (in.datalines > 0 || outs[k].failed) && !proves(outs, k))
                        return false;
        }
        return true;
    }
    return false;  // a part of no complete run is never deleted
}

namespace {

// The number after `key` in a line (0 when there is none).
std::uint64_t after(const std::string& line, const char* key) {
    const std::size_t at = line.find(key);
    return at == std::string::npos ? 0 : std::strtoull(line.c_str() + at + std::strlen(key), nullptr, 10);
}
std::uint32_t hexafter(const std::string& line, std::size_t at) {
    return static_cast<std::uint32_t>(std::strtoul(line.c_str() + at, nullptr, 16));
}

}  // namespace

bool WatchDir::yencbytesright(const OutputRecord& o) const {
    const std::string key = lowered(o.name);
    if (const auto it = yencright_.find(key); it != yencright_.end()) return it->second;
    const auto real = ondisk(o.name);
    // A file larger than every input together cannot have been verified.
    struct stat st {};
    const bool small = real && ::stat((scratch_.work() + "/" + *real).c_str(), &st) == 0 && st.st_size < (1 << 24);
    const auto out = small ? scratch_.get(*real) : std::nullopt;
    bool right = false;
    if (out) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(out->data());
        const std::uint64_t size = out->size();
        const std::uint32_t whole = yenc::crc32_plain(0, bytes, size);
        // The ranges of the file whose bytes have the CRC that their end
        // line gives them.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> proven;
        // A part's lines may go on in the next input file.
        std::uint64_t begin = 0, end = 0;
        for (const auto& in : o.inputs) {
            const auto disk = ondisk(in.article.file);
            const auto text = disk ? scratch_.get(*disk) : std::nullopt;
            if (!text) continue;
            std::istringstream lines(*text);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("=ybegin ", 0) == 0) begin = end = 0;
                if (const std::size_t at = line.find("=ypart "); at != std::string::npos) {
                    const std::string part = line.substr(at);
                    begin = after(part, "begin=");
                    end = after(part, "end=");
                }
                if (line.rfind("=yend", 0) != 0) continue;
                for (std::size_t c = line.find("crc32="); c != std::string::npos; c = line.find("crc32=", c + 1)) {
                    const std::uint32_t crc = hexafter(line, c + 6);
                    if (c > 0 && line[c - 1] == 'p') {
                        if (begin >= 1 && end >= begin && end <= size &&
                            yenc::crc32_plain(0, bytes + begin - 1, end - begin + 1) == crc)
                            proven.emplace_back(begin - 1, end);
                    }
                    // A whole CRC, or a single-part post's only one.
                    right = right || crc == whole;
                }
            }
        }
        if (!right) {
            std::sort(proven.begin(), proven.end());
            std::uint64_t to = 0;
            for (const auto& [from, upto] : proven)
                if (from <= to) to = std::max(to, upto);
            right = to >= size;
        }
    }
    yencright_[key] = right;
    return right;
}

void WatchDir::check_deletion(std::string_view name) const {
    if (!renamed_) fail("deleted " + std::string(name) + " before the OK list took its name");
    if (!read_.count(lowered(name))) fail("deleted " + std::string(name) + ", which this run never read");
    if (!decoded(name)) fail("deleted " + std::string(name) + ", which this run did not decode completely");
    check_listed(name);
}

host::Removal WatchDir::remove_regular(std::string_view name) {
    // The stale scratch list of an earlier run may go; nothing else that
    // is not proven.
    if (lowered(name) != kOkScratch) check_deletion(name);
    const auto real = ondisk(name);
    const host::Removal gone = RecordingDir::remove_regular(name);
    if (gone == host::Removal::done && real) removed.insert(*real);
    return gone;
}

host::Removal WatchDir::remove(std::string_view name) {
    if (!own_file(name)) check_deletion(name);
    const auto real = ondisk(name);
    const host::Removal gone = RecordingDir::remove(name);
    if (gone == host::Removal::done && real) removed.insert(*real);
    return gone;
}

bool WatchDir::rename_over(std::string_view from, std::string_view to) {
    if (lowered(from) != kOkScratch || lowered(to) != kOkName)
        fail("renamed " + std::string(from) + " to " + std::string(to) + ": only the OK list takes a name");
    if (renamed_) fail("the OK list took its name a second time");
    if (dirty) fail("the OK list took its name before what was written was flushed");
    const bool ok = RecordingDir::rename_over(from, to);
    renamed_ = renamed_ || ok;
    return ok;
}

bool WatchDir::sync() {
    const bool ok = RecordingDir::sync();
    if (ok) dirty = false;
    return ok;
}

// ---------------------------------------------------------------- after the run

void Articles::put(Scratch& scratch, const std::string& name, std::string_view bytes) {
    scratch.put(name, bytes);
    files[name] = std::string(bytes);
}

void plant(Scratch& scratch, Articles& articles, unsigned bits) {
    if (bits & 1) articles.put(scratch, "pic.gif", "GIF89a old\n");
    const std::string work = scratch.work();
    if ((bits & 2) && ::symlink("../sentinel", (work + "/link.gif").c_str()) == 0) articles.links.insert("link.gif");
    if ((bits & 4) && ::symlink("../nothing", (work + "/gone.gif").c_str()) == 0) articles.links.insert("gone.gif");
}

std::size_t Articles::total() const {
    std::size_t n = 0;
    for (const auto& [name, bytes] : files) n += bytes.size();
    return n;
}

void check_after(const Scratch& scratch, const WatchDir& dir, const Articles& before, int repaired) {
    scratch.check_outside();

    bool article_overwritten = false;
    for (const auto& [name, bytes] : before.files) {
        const auto now = scratch.get(name);
        if (dir.overwritten.count(name)) {
            article_overwritten = true;
            continue;
        }
        if (!now) {
            if (!dir.removed.count(name)) fail("the article " + name + " disappeared without being deleted");
            continue;
        }
        if (*now != bytes) fail("the article " + name + " changed without an o answer");
    }

    for (const std::string& name : before.links) {
        struct stat st {};
        const std::string path = scratch.work() + "/" + name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) continue;
        if (!dir.overwritten.count(name) && !dir.removed.count(name))
            fail("the symbolic link " + name + " was replaced without an o answer");
    }

    // Every decoded byte comes from a data line: at most 45 bytes from 61
    // characters (and its line feed), 3 bytes from 4 characters in a short
    // line or in base64.  So the outputs hold at most three quarters of the
    // input, and the 45 bytes at most of each damaged line that was padded.  An
    // article written over by an output is read again as input, so the
    // bound does not hold then.
    if (article_overwritten) return;
    std::size_t out = 0;
    for (const std::string& name : dir.created) {
        if (own_file(name)) continue;
        if (dir.yencoutputs.count(lowered(name))) {
            // A yEnc output has the size its parts give (the zeros of
            // missing parts among its bytes): never above the largest size
            // taken, nor twice what its input could carry.
            struct stat st {};
            const std::string path = scratch.work() + "/" + name;
            if (::stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > yenc::kMaxSize)
                fail("the yEnc output " + name + " is larger than any size taken");
            continue;
        }
        if (auto bytes = scratch.get(name)) out += bytes->size();
    }
    const std::size_t in = before.total();
    // A quoted-printable attachment gives up to a byte for each character.
    bool qp = false;
    for (const auto& [name, bytes] : before.files) {
        std::string lower(bytes);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        qp = qp || lower.find("quoted-printable") != std::string::npos;
    }
    // A BinHex stream's run-length encoding makes up to 255 bytes of two
    // (eight 6-bit characters make three such pairs): at most 96 bytes
    // for each character.
    bool binhex = false;
    for (const auto& [name, bytes] : before.files)
        binhex = binhex || bytes.find("\n:") != std::string::npos || (!bytes.empty() && bytes[0] == ':');
    const std::size_t padded = 45 * static_cast<std::size_t>(repaired);
    if (binhex && out <= in * 96 + padded) return;
    if (qp ? out > in + padded : out * 4 > in * 3 + 3 + 4 * padded)
        fail("the outputs hold " + std::to_string(out) + " bytes, more than " + std::to_string(in) +
             " input bytes can carry");
}

int run_checked(Scratch& scratch, const Articles& articles, const std::vector<std::string>& argv,
                std::string keys) {
    int status = 0;
    Console con;
    g_console = &con;
    {
        Keyboard kbd(std::move(keys));
        bool logon = false;
        for (const std::string& a : argv) logon = logon || a == "/l";
        WatchDir dir(scratch, kbd, logon);
        bool shown = false;     // an output written whose own evidence does not prove it
        bool unproven = false;  // an output written that the run's rule does not prove whole
        int repaired = 0;       // damaged data lines padded
        {
            auto run = std::make_unique<Run>(con, kbd, dir);
            dir.watch(*run);
            status = zorv::run_program(*run, argv);
            for (const OutputRecord& o : run->out.finished) {
                repaired += o.repaired;
                if (o.created && !o.failed && !evidence::proves(o.evidence)) shown = true;
                if (isyenc(o)) dir.yencoutputs.insert(lowered(o.name));
            }
            unproven = !decideparts(run->plan, run->out.finished, run->out.read).unproven.empty();
        }
        if (status < 0 || status > 4) fail("exit status " + std::to_string(status));
        // 4 says that an output written is not proved whole, and only that:
        // by the rule the clean-up goes by, which takes at least every
        // output that its own evidence does not prove (a yEnc output that
        // its check does not prove, damaged data, no end line).
        const bool before = status == 1 || status == 2 || status == 3;
        if (shown && !unproven) fail("an output its evidence does not prove counts as proved whole");
        if ((status == 4) != (unproven && !before))
            fail("exit status " + std::to_string(status) + (unproven ? " with" : " without") +
                 " an output not proved whole");
        if (status == 2) {
            // Stopped at a question with no safe answer: nothing deleted, and
            // no OK list left for a later "/r".
            for (const std::string& n : dir.removed)
                if (!own_file(n)) fail("a stopped run deleted " + n);
            for (const std::string& n : scratch.names())
                if (lowered(n) == kOkName || lowered(n) == kOkScratch) fail("a stopped run left its OK list");
        }
        check_after(scratch, dir, articles, repaired);
    }
    g_console = nullptr;
    return status;
}

namespace {

struct JoinTally {
    long right = 0, wrong = 0, rightdeleted = 0, wrongdeleted = 0;
    long copies = 0, cleanread = 0, copiesdeleted = 0;
    ~JoinTally() {
        if (!std::getenv("ZORV_FUZZ_JOINS")) return;
        std::fprintf(stderr, "joins: %ld right rests (%ld let a file go), %ld wrong rests (%ld let a file go)\n", right,
                     rightdeleted, wrong, wrongdeleted);
        std::fprintf(stderr, "parts posted twice: %ld, the clean copy read in %ld, the parts deleted in %ld\n", copies,
                     cleanread, copiesdeleted);
    }
};
JoinTally joins;

}  // namespace

void countcopy(bool read, bool deleted) {
    ++joins.copies;
    if (read) ++joins.cleanread;
    if (deleted) ++joins.copiesdeleted;
}

void countjoin(bool wrong, bool deleted) {
    (wrong ? joins.wrong : joins.right) += 1;
    if (deleted) (wrong ? joins.wrongdeleted : joins.rightdeleted) += 1;
}

}  // namespace zorv::fuzz
