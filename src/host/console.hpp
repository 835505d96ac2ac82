// The console and the keyboard, as the run sees them.
//
// Both are interfaces so that a test can hand a run a fake console that
// records every byte and a fake keyboard that replays a script of keys.
#pragma once

#include <cstdint>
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
    // A line was typed at the terminal: its echo, Enter and all, left the
    // cursor at the start of a new row.
    virtual void typedline() {}
    // The console is a terminal, where a long read may show how far it is
    // on a line that is redrawn in place; anywhere else it shows nothing.
    virtual bool terminal() const { return false; }
    // Milliseconds since some fixed moment, steady (never set back): how
    // long a read has taken.
    virtual std::int64_t millis() { return 0; }
};

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // A question has just been asked: on a terminal, whatever was typed
    // before it is discarded, so that only what is typed from now on
    // answers it.  Keys that come through a pipe or from a file all count.
    virtual void newquestion() {}
    // One key press without echo: its character code 0..255 (0 for a key
    // without a code, such as a function key), or -1 once no key can ever
    // come (input has ended).
    virtual int key() = 0;
    // One word: leading white space (blanks, tabs, line ends) is skipped, the
    // word ends at the next white space.  On a terminal the word is the
    // first of the line typed: the rest of that line, up to and with its
    // line end, goes with it.  Nothing when input ends first.
    virtual std::optional<std::string> word() = 0;
    // One line: leading white space (blanks, tabs, line ends) is skipped,
    // the line runs to its line end, which is used up; blanks, tabs and
    // carriage returns at its end are dropped.  Nothing when input ends
    // first.
    virtual std::optional<std::string> line() = 0;
};

// A console of the system's standard output: text is gathered and handed
// on in blocks, at once while the output is a terminal (so every prompt is
// seen before its key is awaited), otherwise every 64 KiB and at each
// flush.  Through a pipe or into a file every byte goes out as given.
//
// On a terminal, two things more:
// - Foreign text is shown so that it cannot drive the terminal (start an
//   escape sequence, ring, clear the screen, ask the terminal to answer
//   into standard input): every control character (codes 0 to 31 and 127)
//   is shown as "?".  A terminal in UTF-8 shows the text's valid UTF-8 as
//   it is, but for the control characters U+0080 to U+009F, and every byte
//   that is not part of valid UTF-8, each as "?"; a terminal in any other
//   character set has every byte 0x80 to 0x9F (its 8-bit controls, such as
//   CSI and OSC) shown as "?".
// - A progress line (text ended by a carriage return) is blanked out before
//   the text that overwrites it is shown, so a shorter line leaves nothing
//   of a longer one behind.  A line feed after it keeps it.
// Each host says whether its output is a terminal, in which character set,
// how bytes reach it and how a line of it is blanked out.
class BufferedConsole : public Console {
public:
    BufferedConsole(bool tty, bool utf8) : tty_(tty), utf8_(utf8) {}
    void write(std::string_view text) override;
    void writeforeign(std::string_view text) override;
    void flush() override;
    void typedline() override { column_ = progress_ = 0; }
    bool terminal() const override { return tty_; }
    std::int64_t millis() override;

protected:
    // Hands gathered text to the system.  A host's destructor calls flush()
    // itself, as it must run while the host's part still exists.
    virtual void emit(std::string_view text) = 0;
    // The cursor stands at the start of the last row of a progress line
    // `columns` wide (which may have run over several rows of the
    // terminal): the line is blanked out and the cursor left where the line
    // began.  Only called on a terminal, with everything before emitted.
    virtual void blankline(int columns) = 0;
    const bool tty_;
    const bool utf8_;

private:
    // Columns of the terminal's line that text has filled since its start.
    int column_ = 0;
    // Columns of the progress line that the next text overwrites (0: none).
    int progress_ = 0;
    std::string buf_;
};

// Foreign text as a terminal of that character set shows it (see
// BufferedConsole).
std::string terminalsafe(std::string_view text, bool utf8);

// How many columns of a terminal a text takes (in UTF-8: a character each,
// two for the wide characters of East Asian scripts; else a byte each).
int columnsof(std::string_view text, bool utf8);

// One word from a stream of input bytes (`byte` gives -1 at its end), as
// Keyboard::word() takes it: leading white space skipped, the word ending
// at the next white space (which is used up).  With `wholeline` the rest of
// the line after the word is used up too, up to and with its line feed.
template <class Byte>
std::optional<std::string> wordfrom(Byte byte, bool wholeline = false) {
    auto space = [](int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    int c = byte();
    while (c >= 0 && space(c)) c = byte();
    if (c < 0) return std::nullopt;
    std::string w;
    while (c >= 0 && !space(c)) {
        w.push_back(static_cast<char>(c));
        c = byte();
    }
    if (wholeline)
        while (c >= 0 && c != '\n') c = byte();
    return w;
}

// One line from a stream of input bytes, as Keyboard::line() takes it.
template <class Byte>
std::optional<std::string> linefrom(Byte byte) {
    int c = byte();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') c = byte();
    if (c < 0) return std::nullopt;
    std::string l;
    for (; c >= 0 && c != '\n'; c = byte()) l.push_back(static_cast<char>(c));
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r')) l.pop_back();
    return l;
}

}  // namespace zorv::host
