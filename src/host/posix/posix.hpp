// The POSIX host.
#pragma once

#include <string>

#include "host/console.hpp"
#include "host/files.hpp"

namespace zorv::host::posix {

// Standard output, as the shared buffered console gathers it.
class StdConsole final : public BufferedConsole {
public:
    StdConsole();
    ~StdConsole() override;

protected:
    void emit(std::string_view text) override;
    void blankline(int columns) override;
};

// Standard input shared by the key prompt and the word read.  On a terminal a
// key is read in raw mode (no echo, no line editing, no signals, so Ctrl-C
// arrives as code 3) and the terminal is restored right after it; what was
// typed before a question is discarded when it is asked, a typed word takes
// its whole line, and what was typed after the last answer is discarded at
// the end.  Otherwise input is taken one byte at a time, so bytes already
// waiting count as keys typed ahead.
class StdKeyboard final : public Keyboard {
public:
    StdKeyboard();
    ~StdKeyboard() override;
    void newquestion() override;
    int key() override;
    std::optional<std::string> word() override;
    std::optional<std::string> line() override;

private:
    int byte();
    bool tty_;
    bool asked_ = false;  // a question was asked at the terminal
    int pending_ = -1;  // a byte read after Esc that was no escape sequence
    bool ended_ = false;
};

// Process-wide set-up: signals that would otherwise kill a run in the middle
// of a write (a closed pipe, a file-size limit) are turned into write
// errors, and every other signal that ends the process puts the terminal
// back first, should it come while a key is awaited.
void prepare_process();

// A directory opened by path ("." for the current one); when it cannot be
// opened, every operation on it fails.
std::unique_ptr<Dir> opendirectory(const std::string& path);

}  // namespace zorv::host::posix
