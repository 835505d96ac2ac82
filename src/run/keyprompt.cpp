/*
 * Reads a one-key answer or a typed word, flushing the console before it waits for the keyboard.
 */
#include <cstring>

#include "host/names.hpp"
#include "run/state.hpp"

namespace zorv {

char keyprompt(Run& r, const char* accepted, char at_end) {
    r.con.flush();
    r.kbd.newquestion();
    for (;;) {
        int c = r.kbd.key();
        if (c < 0) {
            if (at_end != 0) return at_end;
            throw InputEnded{};
        }
        // Keys are lowered, so accepted must hold lower-case letters; 0 is refused below because
        // strchr() would find the terminator.
        if (c > 0) c = static_cast<unsigned char>(host::lower(static_cast<char>(c)));
        // Refused keys (Ctrl-C as code 3 among them) are passed over silently.
        if (c != 0 && std::strchr(accepted, c) != nullptr) return static_cast<char>(c);
    }
}

std::string readword(Run& r) {
    r.con.flush();
    r.kbd.newquestion();
    auto w = r.kbd.word();
    r.con.typedline();
    if (!w) throw InputEnded{};
    return *w;
}

}  // namespace zorv
