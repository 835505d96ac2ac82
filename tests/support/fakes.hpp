// A fake console, and a run over a scratch directory with a fake console
// and keyboard, so that a test can make a fresh run and look at what it
// printed and left.  The fake keyboard is in keyboard.hpp, the scratch
// directory in scratch.hpp.
//
//   test::TestRun t("yn");   // t.run, t.con.out, t.kbd, t.scratch, t.dir
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "host/console.hpp"
#include "host/files.hpp"
#include "keyboard.hpp"
#include "run/state.hpp"
#include "scratch.hpp"

namespace zorv::test {

class FakeConsole : public host::Console {
public:
    void write(std::string_view text) override { out.append(text); }
    std::string out;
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
