#include <algorithm>
#include <cstdlib>
#include <thread>
#include <ctime>
#include <filesystem>

#include "host/host.hpp"

namespace zorv::host {

// The variables the program reads have names and values in ASCII, which
// both hosts give alike through the C library.
std::optional<std::string> environment(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::size_t jobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    std::size_t n = std::clamp<std::size_t>(cores, 1, 64);
    if (const auto v = environment("ZORV_JOBS")) {
        const std::string& s = *v;
        if (!s.empty() && s.size() <= 2 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const int k = std::stoi(s);
            if (k >= 1 && k <= 64) n = static_cast<std::size_t>(k);
        }
    }
    return n;
}

std::string current_directory() {
    std::error_code e;
    const std::filesystem::path p = std::filesystem::current_path(e);
    if (e) return {};
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

std::string utcnow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace zorv::host
