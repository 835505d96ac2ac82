// The POSIX host.
#pragma once

#include <string>

#include "host/console.hpp"
#include "host/files.hpp"

namespace zorv::host::posix {

// Standard output, buffered; flushed at once while it is a terminal.
class StdConsole final : public Console {
public:
    StdConsole();
    ~StdConsole() override;
    void write(std::string_view text) override;
    void writeforeign(std::string_view text) override;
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

// Process-wide set-up: signals that would otherwise kill a run in the middle
// of a write (a closed pipe, a file-size limit) are turned into write
// errors, and the terminal is put back if the run is terminated while it
// waits for a key.
void prepare_process();

// A directory opened by path ("." for the current one); when it cannot be
// opened, every operation on it fails.
std::unique_ptr<Dir> opendirectory(const std::string& path);

}  // namespace zorv::host::posix
