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

// Standard output, buffered; flushed at once while it is a terminal.
class StdConsole final : public Console {
public:
    StdConsole();
    ~StdConsole() override;
    void write(std::string_view text) override;
    void flush() override;

private:
    std::string buf_;
    bool tty_;
};

// Standard input shared by the key prompt and the word read.  On a terminal a
// key is read in raw mode (no echo, no line editing, no signals, so Ctrl-C
// arrives as code 3) and the terminal is restored right after it; otherwise
// input is taken one byte at a time, so bytes already waiting count as keys
// typed ahead.
class StdKeyboard final : public Keyboard {
public:
    StdKeyboard();
    ~StdKeyboard() override;
    int key() override;
    std::optional<std::string> word() override;

private:
    int byte();
    bool tty_;
    bool ended_ = false;
};

// Process-wide set-up of the real host: signals that would otherwise kill a
// run in the middle of a write (a closed pipe, a file-size limit) are turned
// into write errors, and the terminal is put back if the run is terminated
// while it waits for a key.
void prepare_process();

}  // namespace zorv::host
