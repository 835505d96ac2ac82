#include "host/console.hpp"

namespace zorv::host {

void BufferedConsole::write(std::string_view text) {
    buf_.append(text);
    if (tty_ || buf_.size() >= 64 * 1024) flush();
}

void BufferedConsole::writeforeign(std::string_view text) {
    if (!tty_) {
        write(text);
        return;
    }
    std::string safe(text);
    for (char& c : safe)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    write(safe);
}

void BufferedConsole::flush() {
    if (buf_.empty()) return;
    emit(buf_);
    buf_.clear();
}

}  // namespace zorv::host
