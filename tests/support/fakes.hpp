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
    bool has(const std::string& name) const { return std::filesystem::exists(std::filesystem::symlink_status(path / name)); }
    std::filesystem::path path;
};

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
