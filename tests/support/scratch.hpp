// The scratch directory of the unit tests and the fuzz targets: a fresh
// directory, removed again with everything in it.
//
//   test::ScratchDir d;                  // under the temporary directory
//   test::ScratchDir d(base, "zorv-x");  // under base, named zorv-x.NNNN
//   d.path, d.put(name, bytes), d.get(name), d.text(name), d.has(name)
//   d.path.empty()                       // it could not be made
//
//   test::OpenScratch d;                 // a scratch directory, and the
//   host::Dir& dir = d.dir;              // host's directory opened on it
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/files.hpp"

namespace zorv::test {

class ScratchDir {
public:
    explicit ScratchDir(const std::filesystem::path& base = std::filesystem::temp_directory_path(),
                        const std::string& prefix = "zorv-unit") {
#ifdef _WIN32
        // No mkdtemp here: a random name, taken only if it was free.
        std::random_device rd;
        for (int tries = 0; tries < 100; ++tries) {
            auto p = base / (prefix + "." + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(p, ec)) {
                path = p;
                break;
            }
        }
#else
        std::string tmpl = (base / (prefix + ".XXXXXX")).string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path = buf.data();
#endif
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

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
    // `name` as the program names files: UTF-8 (on Windows too, where a
    // narrow path would be read in the ANSI code page).
    bool has(const std::string& name) const {
#ifdef _WIN32
        const std::filesystem::path p(std::u8string(name.begin(), name.end()));
#else
        const std::filesystem::path& p = name;
#endif
        return std::filesystem::exists(std::filesystem::symlink_status(path / p));
    }
    std::filesystem::path path;
};

// A scratch directory with the host's directory opened on it.
struct OpenScratch : ScratchDir {
    OpenScratch() : opened(host::open_directory(path.string())), dir(*opened) {}
    std::unique_ptr<host::Dir> opened;
    host::Dir& dir;
};

}  // namespace zorv::test
