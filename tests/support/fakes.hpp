// A fake console and keyboard, and a scratch directory, so that a test can
// make a fresh run and look at what it printed and left.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/console.hpp"
#include "host/files.hpp"
#include "run/state.hpp"

namespace zorv::test {

class FakeConsole : public host::Console {
public:
    void write(std::string_view text) override { out.append(text); }
    std::string out;
};

// Replays a script of bytes; both the key prompt and the word read take
// from it, as they share standard input.
class FakeKeyboard : public host::Keyboard {
public:
    explicit FakeKeyboard(std::string script = {}) : in(std::move(script)) {}
    int key() override {
        ++asked;
        if (at >= in.size()) return -1;
        return static_cast<unsigned char>(in[at++]);
    }
    std::optional<std::string> word() override {
        auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (at < in.size() && space(in[at])) ++at;
        if (at >= in.size()) return std::nullopt;
        std::string w;
        while (at < in.size() && !space(in[at])) w.push_back(in[at++]);
        if (at < in.size()) ++at;
        return w;
    }
    std::string in;
    std::size_t at = 0;
    int asked = 0;
};

// A fresh directory under the system's temporary directory, removed again.
class ScratchDir {
public:
    ScratchDir() {
#ifdef _WIN32
        // No mkdtemp here: a random name, taken only if it was free.
        std::random_device rd;
        for (int tries = 0; tries < 100; ++tries) {
            auto p = std::filesystem::temp_directory_path() / ("zorv-unit." + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(p, ec)) {
                path = p;
                break;
            }
        }
#else
        std::string tmpl = (std::filesystem::temp_directory_path() / "zorv-unit.XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        path = mkdtemp(buf.data());
#endif
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) const {
        std::ifstream f(path / name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // A text file of the run (the log, the OK list) as the run meant it:
    // the host's line ends as line feeds.  On Windows every line must end
    // with CR LF; a line feed without its carriage return is shown as
    // "<LF>" so that the comparison fails.
    std::string text(const std::string& name) const {
        const std::string raw = get(name);
#ifdef _WIN32
        std::string out;
        for (std::size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] == '\r' && k + 1 < raw.size() && raw[k + 1] == '\n') continue;
            if (raw[k] == '\n' && (k == 0 || raw[k - 1] != '\r')) out += "<LF>";
            out.push_back(raw[k]);
        }
        return out;
#else
        return raw;
#endif
    }
    bool has(const std::string& name) const { return std::filesystem::exists(std::filesystem::symlink_status(path / name)); }
    std::filesystem::path path;
};

// Makes a symbolic link, where the system lets the tests make one (wine
// cannot).
inline bool try_symlink(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    return !ec;
}

// Whether two names that differ only in letter case are two files here.
inline bool names_keep_case_apart(const ScratchDir& d) {
    d.put("case.probe", "lower");
    d.put("CASE.PROBE", "upper");
    const bool apart = d.get("case.probe") == "lower";
    std::error_code ec;
    std::filesystem::remove(d.path / "case.probe", ec);
    std::filesystem::remove(d.path / "CASE.PROBE", ec);
    return apart;
}

// Everything a text-mode reader still yields.
inline std::string drain(host::InFile& f) {
    std::string s;
    for (int c = f.getc(); c >= 0; c = f.getc()) s.push_back(static_cast<char>(c));
    return s;
}

// A run over a scratch directory with a fake console and keyboard.
struct TestRun {
    explicit TestRun(std::string keys = {})
        : kbd(std::move(keys)), dirp(host::open_directory(scratch.path.string())), dir(*dirp), run(con, kbd, dir) {}
    ScratchDir scratch;
    FakeConsole con;
    FakeKeyboard kbd;
    std::unique_ptr<host::Dir> dirp;
    host::Dir& dir;
    Run run;
};

}  // namespace zorv::test
