#include <atomic>
#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <langinfo.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "host/host.hpp"
#include "host/posix/posix.hpp"

namespace zorv::host::posix {

namespace {

// The terminal settings to put back.  A signal handler needs them, so they
// live here rather than in the keyboard object; they are written only while
// a key is awaited.
struct termios g_saved_termios;
std::atomic<bool> g_raw{false};

// Called both by the keyboard and by a signal handler that may interrupt it
// anywhere: the settings are put back before the flag is cleared, so a
// signal between the two only puts them back once more.  tcsetattr may be
// called from a signal handler.
void restore_terminal() {
    if (!g_raw.load()) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
    g_raw.store(false);
}

// A signal that ends the process: the terminal is put back first, then the
// signal ends the process as it would have without the handler (with its
// exit status, and a core dump where it makes one).  The signal stays
// blocked while the handler runs, so it takes effect on the return.
extern "C" void on_terminate(int sig) {
    restore_terminal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Every signal whose default action ends the process, but for those that
// are made write errors (SIGPIPE, SIGXFSZ).  SIGKILL cannot be caught; the
// stop signals (SIGTSTP and the like) leave the process to be continued.
std::vector<int> terminating_signals() {
    std::vector<int> sigs{SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE, SIGUSR1,
                          SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS};
#ifdef SIGSTKFLT
    sigs.push_back(SIGSTKFLT);
#endif
#ifdef SIGIO
    sigs.push_back(SIGIO);  // SIGPOLL where both are known
#elif defined(SIGPOLL)
    sigs.push_back(SIGPOLL);
#endif
#ifdef SIGPWR
    sigs.push_back(SIGPWR);
#endif
#ifdef SIGEMT
    sigs.push_back(SIGEMT);
#endif
#ifdef SIGLOST
    sigs.push_back(SIGLOST);
#endif
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigs.push_back(sig);
#endif
    return sigs;
}

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;  // a closed or broken console: the run goes on regardless
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Whether the user's locale writes text in UTF-8: its character set as the
// C library names it, or, for a locale that is not installed here, as the
// locale's own name gives it ("de_DE.UTF-8").  The program itself goes on
// in the "C" locale.
bool utf8locale() {
    std::string set;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        set = ::nl_langinfo(CODESET);
        std::setlocale(LC_CTYPE, "C");
    } else {
        for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* v = std::getenv(var);
            if (v == nullptr || *v == '\0') continue;
            std::string name = v;
            const auto dot = name.find('.');
            if (dot != std::string::npos) set = name.substr(dot + 1, name.find('@', dot) - dot - 1);
            break;
        }
    }
    std::string plain;
    for (char c : set)
        if (c != '-' && c != '_') plain.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    return plain == "utf8";
}

}  // namespace

void prepare_process() {
    // A program started with standard input, output or error closed would
    // hand those numbers to the first files it opens: the console text would
    // land in the log or the OK list, and keys would be read from a file.
    // Each closed one is opened on the null device instead, so standard
    // input then simply ends.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
#ifdef __GLIBC__
    // The workers that read articles ahead allocate what the run's thread
    // frees: without these the allocator would give memory back to the
    // system and ask for it again a hundred times a second, each time
    // stopping every thread of the process for a moment.
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    ::mallopt(M_TOP_PAD, 1 << 20);
    // Setting those fixes the size from which a block is mapped on its own
    // at its default of 128 KiB: every output's 1 MiB write-behind blocks,
    // every input's read-ahead ring and every decoder's buffer would then
    // be new pages from the system, each page faulted in (and zeroed) when
    // first touched and unmapped when freed.  Blocks up to 8 MiB come from
    // the heap instead and are taken again by the next output (100 mails
    // of a 5 MiB attachment: 110,000 page faults to 1,600).
    ::mallopt(M_MMAP_THRESHOLD, 8 << 20);
#endif
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    // Only a signal still at its default action is taken over: one that the
    // parent ignores (nohup, a job started in the background) stays
    // ignored, and a handler installed before the program starts (a
    // sanitizer's) stays in place.
    struct sigaction act {};
    act.sa_handler = on_terminate;
    sigfillset(&act.sa_mask);
    for (int sig : terminating_signals()) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) != 0) continue;
        if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
        ::sigaction(sig, &act, nullptr);
    }
}

// ---------------------------------------------------------------- console

StdConsole::StdConsole() : BufferedConsole(::isatty(STDOUT_FILENO) == 1, utf8locale()) {}

StdConsole::~StdConsole() { flush(); }

void StdConsole::emit(std::string_view text) { write_all(STDOUT_FILENO, text.data(), text.size()); }

void StdConsole::blankline(int columns) {
    struct winsize ws {};
    const int width = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
    std::string out;
    if (columns < width) {
        // Blanks over the line, on any terminal.
        out.assign(static_cast<std::size_t>(columns), ' ');
        out.push_back('\r');
    } else {
        // A line that ran over several rows: up to its first row, and
        // everything from there on erased.
        const int up = (columns - 1) / width;
        if (up > 0) out = "\033[" + std::to_string(up) + "A";
        out += "\r\033[J";
    }
    emit(out);
}

// ---------------------------------------------------------------- keyboard

StdKeyboard::StdKeyboard() : tty_(::isatty(STDIN_FILENO) == 1) {}

StdKeyboard::~StdKeyboard() {
    restore_terminal();
    // What was typed after the last answer (the rest of "yes", say) is no
    // command for the shell that comes back.
    if (tty_ && asked_) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

void StdKeyboard::newquestion() {
    if (!tty_) return;
    asked_ = true;
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    pending_ = -1;
}

int StdKeyboard::byte() {
    if (pending_ >= 0) {
        int c = pending_;
        pending_ = -1;
        return c;
    }
    if (ended_) return -1;
    unsigned char c = 0;
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        ended_ = true;  // end of input, or an error that no retry mends
        return -1;
    }
}

int StdKeyboard::key() {
    if (!tty_) return byte();

    struct termios raw {};
    if (::tcgetattr(STDIN_FILENO, &g_saved_termios) != 0) return byte();
    raw = g_saved_termios;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_raw.store(true);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    int c = byte();
    if (c == 27) {
        // A function or cursor key sends an escape sequence; it is one key
        // without a character code.  Its bytes follow at once.
        struct pollfd p {STDIN_FILENO, POLLIN, 0};
        // Any other byte (Alt with a key, or typing fast after Esc) is the
        // next key: it waits for the next read.
        if (::poll(&p, 1, 30) == 1) {
            int next = byte();
            if (next == '[' || next == 'O') {
                c = 0;
                for (int k = 0; k < 16 && ::poll(&p, 1, 30) == 1; ++k) {
                    int b = byte();
                    if (b < 0 || (b >= 0x40 && b <= 0x7e)) break;
                }
            } else {
                pending_ = next;
            }
        }
    }
    restore_terminal();
    return c;
}

std::optional<std::string> StdKeyboard::word() {
    return wordfrom([this] { return byte(); }, tty_);
}

std::optional<std::string> StdKeyboard::line() {
    return linefrom([this] { return byte(); });
}

}  // namespace zorv::host::posix

namespace zorv::host {

Host make_host() {
    posix::prepare_process();
    Host h;
    h.console = std::make_unique<posix::StdConsole>();
    h.keyboard = std::make_unique<posix::StdKeyboard>();
    h.dir = posix::opendirectory(".");
    return h;
}

std::string program_name(const char* argv0) {
    std::string self = argv0 ? argv0 : "zorv";
    if (auto slash = self.rfind('/'); slash != std::string::npos) self.erase(0, slash + 1);
    return self;
}

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> args;
    args.push_back(program_name(argc > 0 ? argv[0] : nullptr));
    for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
    return args;
}

}  // namespace zorv::host
