// The console and the keyboard of a Windows console program.
#include <windows.h>
#include <shellapi.h>

#include <atomic>

#include "host/host.hpp"
#include "host/win32/fileops.hpp"
#include "host/win32/wide.hpp"
#include "host/win32/win32.hpp"

namespace zorv::host::win32 {

namespace {

// The console input mode to put back.  The console's control handler needs
// it, so it lives here rather than in the keyboard object; it is written
// only while a key is awaited.
HANDLE g_input = INVALID_HANDLE_VALUE;
DWORD g_saved_mode = 0;
std::atomic<bool> g_raw{false};

void restore_console() {
    if (g_raw.exchange(false)) SetConsoleMode(g_input, g_saved_mode);
}

// Ctrl-Break, a closed console window, a log-off or a shut-down while a key
// is awaited: the console gets its input mode back, then the default
// handling ends the program.
BOOL WINAPI on_control(DWORD) {
    restore_console();
    return FALSE;
}

bool is_console(HANDLE h) {
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

void write_all(HANDLE h, const char* p, std::size_t n) {
    while (n > 0) {
        const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
        DWORD w = 0;
        if (!WriteFile(h, p, chunk, &w, nullptr) || w == 0) return;  // the run goes on regardless
        p += w;
        n -= w;
    }
}

// Keys that only change the next one: they are no key press of their own.
bool is_modifier(WORD vk) {
    switch (vk) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LSHIFT: case VK_RSHIFT: case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU:
    case VK_LWIN: case VK_RWIN:
        return true;
    default:
        return false;
    }
}

}  // namespace

void prepare_process() {
    // No message box for a drive that is not ready or a file that cannot
    // be opened: the call fails and the run reports it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetConsoleCtrlHandler(on_control, TRUE);
}

// ---------------------------------------------------------------- console

// A console shows UTF-8 as it is when its output code page is UTF-8.
StdConsole::StdConsole()
    : BufferedConsole(is_console(GetStdHandle(STD_OUTPUT_HANDLE)), GetConsoleOutputCP() == CP_UTF8) {}

StdConsole::~StdConsole() { flush(); }

void StdConsole::emit(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
    if (tty_) {
        // A console shows characters, not bytes: the run's UTF-8 (or, for a
        // text that is not, its bytes as codes 0 to 255) goes out as UTF-16.
        auto w = widen(out);
        if (!w) {
            std::string clean = out;
            for (char& c : clean)
                if (c == '\0') c = ' ';
            w = widen(clean);
        }
        const wchar_t* p = w->data();
        std::size_t n = w->size();
        while (n > 0) {
            const DWORD chunk = n > 8192 ? 8192 : static_cast<DWORD>(n);
            DWORD done = 0;
            if (!WriteConsoleW(h, p, chunk, &done, nullptr) || done == 0) return;
            p += done;
            n -= done;
        }
        return;
    }
    write_all(h, out.data(), out.size());
}

void StdConsole::blankline(int columns) {
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (columns <= 0 || !GetConsoleScreenBufferInfo(h, &info) || info.dwSize.X <= 0) return;
    // The line began at the start of its first row; its cells are blanked
    // from there, across the rows it ran over.
    const int up = (columns - 1) / info.dwSize.X;
    COORD start{0, static_cast<SHORT>(info.dwCursorPosition.Y > up ? info.dwCursorPosition.Y - up : 0)};
    DWORD done = 0;
    FillConsoleOutputCharacterW(h, L' ', static_cast<DWORD>(columns), start, &done);
    SetConsoleCursorPosition(h, start);
}

// ---------------------------------------------------------------- keyboard

StdKeyboard::StdKeyboard() : tty_(is_console(GetStdHandle(STD_INPUT_HANDLE))) {}

StdKeyboard::~StdKeyboard() {
    restore_console();
    // What was typed after the last answer (the rest of "yes", say) is no
    // command for the command interpreter that comes back.
    if (tty_ && asked_) FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
}

void StdKeyboard::newquestion() {
    if (!tty_) return;
    asked_ = true;
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    ahead_.clear();
}

int StdKeyboard::byte() {
    if (!ahead_.empty()) {
        const unsigned char c = static_cast<unsigned char>(ahead_.front());
        ahead_.erase(0, 1);
        return c;
    }
    if (ended_) return -1;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) {
        ended_ = true;
        return -1;
    }
    if (!tty_) {
        unsigned char c = 0;
        DWORD n = 0;
        if (ReadFile(in, &c, 1, &n, nullptr) && n == 1) return c;
        ended_ = true;  // end of input (a closed pipe), or an error no retry mends
        return -1;
    }
    // The console's line input: the user edits a line, sees it echoed, and
    // Enter hands it over.  One character is taken at a time; the rest of
    // the line waits in the console.  Ctrl-Z ends the input, as it does for
    // every Windows console program.
    wchar_t w[2] = {0, 0};
    DWORD n = 0;
    if (!ReadConsoleW(in, &w[0], 1, &n, nullptr) || n != 1 || w[0] == 26) {
        ended_ = true;
        return -1;
    }
    std::size_t len = 1;
    if (w[0] >= 0xD800 && w[0] <= 0xDBFF && ReadConsoleW(in, &w[1], 1, &n, nullptr) && n == 1) len = 2;
    auto u = narrow(std::wstring_view(w, len));
    ahead_ = u ? *u : "?";
    return byte();
}

int StdKeyboard::key() {
    if (!tty_ || !ahead_.empty() || ended_) return byte();

    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(in, &mode)) return byte();
    g_input = in;
    g_saved_mode = mode;
    g_raw = true;
    // Ctrl-C arrives as a key of code 3 instead of ending the program;
    // cursor keys as key events, not as escape sequences.
    SetConsoleMode(in, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                   ENABLE_VIRTUAL_TERMINAL_INPUT));
    int c = -1;
    for (;;) {
        INPUT_RECORD rec;
        DWORD n = 0;
        if (!ReadConsoleInputW(in, &rec, 1, &n) || n != 1) {
            ended_ = true;
            break;
        }
        if (rec.EventType != KEY_EVENT || !rec.Event.KeyEvent.bKeyDown) continue;
        const wchar_t ch = rec.Event.KeyEvent.uChar.UnicodeChar;
        if (ch == 0 && is_modifier(rec.Event.KeyEvent.wVirtualKeyCode)) continue;
        // A function or cursor key has no character: one key of code 0 (the
        // 0 or 0xE0 that precedes its scan code elsewhere is not handed on
        // as a key of its own).  A character beyond code 255 is no key the
        // prompts take: it counts as a key without a code as well.
        c = ch < 256 ? static_cast<int>(ch) : 0;
        break;
    }
    restore_console();
    return c;
}

std::optional<std::string> StdKeyboard::word() {
    return wordfrom([this] { return byte(); }, tty_);
}

std::optional<std::string> StdKeyboard::line() {
    return linefrom([this] { return byte(); });
}

}  // namespace zorv::host::win32

namespace zorv::host {

Host make_host() {
    win32::prepare_process();
    Host h;
    h.console = std::make_unique<win32::StdConsole>();
    h.keyboard = std::make_unique<win32::StdKeyboard>();
    h.dir = win32::opendirectory(L".");
    return h;
}

std::string program_name(const char* argv0) {
    std::string self = argv0 ? argv0 : "zorv";
    if (auto sep = self.find_last_of("/\\:"); sep != std::string::npos) self.erase(0, sep + 1);
    return self;
}

std::vector<std::string> arguments(int argc, char** argv) {
    // The wide command line, not the one of the ANSI code page, so that
    // every name typed reaches the run as it was typed.
    std::vector<std::string> args;
    int n = 0;
    LPWSTR* w = CommandLineToArgvW(GetCommandLineW(), &n);
    for (int k = 0; w && k < n; ++k) {
        std::wstring_view a = w[k];
        std::string s;
        if (auto u = win32::narrow(a)) {
            s = std::move(*u);
        } else {
            // A lone surrogate cannot be carried: it is taken as "?".
            for (wchar_t c : a) {
                auto one = win32::narrow(std::wstring_view(&c, 1));
                s += one ? *one : "?";
            }
        }
        args.push_back(std::move(s));
    }
    if (w) LocalFree(w);
    if (args.empty()) {
        for (int k = 0; k < argc; ++k) args.emplace_back(argv[k]);
        if (args.empty()) args.emplace_back("zorv");
    }
    args.front() = program_name(args.front().c_str());
    return args;
}

}  // namespace zorv::host
