// The console and the keyboard, as the run sees them.
//
// Both are interfaces so that a test can hand a run a fake console that
// records every byte and a fake keyboard that replays a script of keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv::host {

class Console {
public:
    virtual ~Console() = default;
    virtual void write(std::string_view text) = 0;
    // Text that comes from outside the program (an article, a directory
    // entry).  A console that is a terminal shows every control character
    // in it as "?", so that the text cannot drive the terminal; anywhere
    // else it is written as it is.
    virtual void writeforeign(std::string_view text) { write(text); }
    // Everything written so far reaches the screen (called before every wait
    // for a key or a word).
    virtual void flush() {}
};

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // One key press without echo: its character code 0..255 (0 for a key
    // without a code, such as a function key), or -1 once no key can ever
    // come (input has ended).
    virtual int key() = 0;
    // One word: leading white space (blanks, tabs, line ends) is skipped, the
    // word ends at the next white space.  Nothing when input ends first.
    virtual std::optional<std::string> word() = 0;
};

// A console of the system's standard output: text is gathered and handed
// on in blocks, at once while the output is a terminal (so every prompt is
// seen before its key is awaited), otherwise every 64 KiB and at each
// flush.  On a terminal, foreign text has every control character (codes 0
// to 31 and 127) shown as "?", so that it cannot start an escape sequence,
// ring, clear the screen or ask the terminal to answer into standard
// input.  Each host says whether its output is a terminal and how bytes
// reach it.
class BufferedConsole : public Console {
public:
    explicit BufferedConsole(bool tty) : tty_(tty) {}
    void write(std::string_view text) override;
    void writeforeign(std::string_view text) override;
    void flush() override;

protected:
    // Hands gathered text to the system.  A host's destructor calls flush()
    // itself, as it must run while the host's part still exists.
    virtual void emit(std::string_view text) = 0;
    const bool tty_;

private:
    std::string buf_;
};

// One word from a stream of input bytes (`byte` gives -1 at its end), as
// Keyboard::word() takes it: leading white space skipped, the word ending
// at the next white space (which is used up).
template <class Byte>
std::optional<std::string> wordfrom(Byte byte) {
    auto space = [](int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    int c = byte();
    while (c >= 0 && space(c)) c = byte();
    if (c < 0) return std::nullopt;
    std::string w;
    while (c >= 0 && !space(c)) {
        w.push_back(static_cast<char>(c));
        c = byte();
    }
    return w;
}

}  // namespace zorv::host
