// The Win32 host: a Windows console program.
#pragma once

#include <memory>
#include <string>

#include "host/console.hpp"
#include "host/files.hpp"

namespace zorv::host::win32 {

// Standard output, buffered; flushed at once while it is a console.  Every
// line feed goes out as CR LF, as Windows ends its lines (a lone carriage
// return, which ends a progress line, stays as it is).  A console is
// written in UTF-16 from the run's UTF-8; a pipe or a file gets the bytes.
class StdConsole final : public BufferedConsole {
public:
    StdConsole();
    ~StdConsole() override;

protected:
    void emit(std::string_view text) override;
    void blankline(int columns) override;
};

// Standard input shared by the key prompt and the word read.  On a console
// a key is one key press taken from the console input with processed input
// (so Ctrl-C arrives as code 3), line editing and echo off, and the input
// mode is restored right after it; a function or cursor key is one key of
// code 0.  A word is read from the console's line input, in UTF-8, and
// takes its whole line.  What was typed before a question is discarded
// when it is asked, and what was typed after the last answer at the end,
// so none of it reaches the command interpreter.  Piped
// or redirected input is taken one byte at a time, so bytes already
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
    bool asked_ = false;  // a question was asked at the console
    bool ended_ = false;
    // Bytes of console input taken from the console but not yet handed on
    // (the rest of a character read as UTF-16).
    std::string ahead_;
};

// Process-wide set-up: no message boxes for failed opens, and the console's
// input mode put back if the run is ended while it waits for a key.
void prepare_process();

// A directory by its path ("." for the current one, taken as its full path
// at once); when it cannot be found, every operation on it fails.
std::unique_ptr<Dir> opendirectory(const std::wstring& path);

}  // namespace zorv::host::win32
