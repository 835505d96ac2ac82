// The fake keyboard of the unit tests and the fuzz targets: it replays a
// script of bytes, and both the key prompt and the word read take from it,
// as they share standard input.  A word is read as the hosts read one
// (host::wordfrom).
//
//   test::FakeKeyboard kbd("yn");   // two keys, then input ends
//   kbd.asked                       // how often a key was asked for
//   kbd.lastkey                     // the key last handed out, -1 after a
//                                   // word or at the end of the script
#pragma once

#include <optional>
#include <string>

#include "host/console.hpp"

namespace zorv::test {

class FakeKeyboard : public host::Keyboard {
public:
    explicit FakeKeyboard(std::string script = {}) : in(std::move(script)) {}
    int key() override {
        ++asked;
        lastkey = next();
        return lastkey;
    }
    std::optional<std::string> word() override {
        lastkey = -1;
        return host::wordfrom([this] { return next(); });
    }
    std::optional<std::string> line() override {
        lastkey = -1;
        return host::linefrom([this] { return next(); });
    }
    std::string in;
    std::size_t at = 0;
    int asked = 0;
    int lastkey = -1;

private:
    int next() { return at < in.size() ? static_cast<unsigned char>(in[at++]) : -1; }
};

}  // namespace zorv::test
