// The speed of the yEnc and base64 kernels alone, in GB/s of their input
// (base64: see base64rows()).  yEnc: the data
// decoder (plain and on the vector unit, over whole lines and line by
// line, and the data lines in the reader's pieces) and the CRC (tables and
// carry-less multiplication, over the whole and in pieces), on 64 MiB of
// random bytes encoded as encoders do (lines of 128, CR LF).  The best of
// five rounds each.  Built on demand: cmake --build --preset default
// --target zorv_kernelbench; run build/default/zorv_kernelbench [MiB].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "decode/base64/kernel.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/yenc/crc32.hpp"
#include "decode/yenc/kernel.hpp"
#include "decode/yenc/lines.hpp"


namespace {

using namespace zorv::yenc;

double best(std::size_t bytes, const std::function<void()>& f) {
    double top = 0;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
        top = std::max(top, static_cast<double>(bytes) / s.count() / 1e9);
    }
    return top;
}

// Base64 text of data: lines of width characters and CR LF, or one line
// when width is 0.
std::string base64text(const std::vector<unsigned char>& data, std::size_t width) {
    static constexpr char abc[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(data.size() / 3 * 4 + data.size() / 24 + 8);
    std::size_t col = 0;
    for (std::size_t k = 0; k + 3 <= data.size(); k += 3) {
        const unsigned bits = static_cast<unsigned>(data[k]) << 16 | static_cast<unsigned>(data[k + 1]) << 8 | data[k + 2];
        for (int s = 18; s >= 0; s -= 6) text.push_back(abc[bits >> s & 63]);
        col += 4;
        if (width != 0 && col >= width) {
            text += "\r\n";
            col = 0;
        }
    }
    return text;
}

// The base64 kernels (plain, and for each vector instruction set the run's
// kernel and the one classifying by ranges) on MIME's lines of 76 and on
// one long line: over 64 MiB, and over 48 KiB decoded again and again (in
// the cache).
int base64rows(const std::vector<unsigned char>& data) {
    const std::size_t whole = data.size() / 3 * 3;
    std::vector<unsigned char> out(whole + zorv::base64::kSlack);
    for (const std::size_t width : {std::size_t{76}, std::size_t{0}}) {
        const std::string text = base64text(data, width);
        const std::size_t small = std::min<std::size_t>(48 * 1024, text.size());
        const std::size_t reps = text.size() / small;
        for (const auto& k : zorv::kernels::base64kernels()) {
            for (int which = 0; which < 2; ++which) {
                const auto fn = which == 0 ? k.decode : k.ranges;
                if (which == 1 && k.target == zorv::kernels::kPlain) continue;
                const std::string what = "base64, " + std::string(k.target) + (which ? " ranges" : "") +
                                         (width ? ", lines of 76" : ", one line");
                zorv::base64::Step step;
                const double mem = best(text.size(), [&] {
                    zorv::base64::Carry c;
                    step = fn(c, text.data(), text.size(), out.data());
                });
                if (step.consumed != text.size() || step.written != whole ||
                    std::memcmp(out.data(), data.data(), whole) != 0)
                    return std::printf("%s wrong\n", what.c_str()), 1;
                const double cache = best(small * reps, [&] {
                    for (std::size_t r = 0; r < reps; ++r) {
                        zorv::base64::Carry c;
                        fn(c, text.data(), small, out.data());
                    }
                });
                // As the MIME decoder takes it: the read-ahead's pieces of
                // 256 KiB one after another, each ending where it may (inside
                // a group), the carry handed on.
                std::size_t got = 0;
                const double pieces = best(text.size(), [&] {
                    zorv::base64::Carry c;
                    got = 0;
                    for (std::size_t at = 0; at < text.size();) {
                        const std::size_t n = std::min<std::size_t>(256 * 1024, text.size() - at);
                        const zorv::base64::Step s = fn(c, text.data() + at, n, out.data() + got);
                        at += s.consumed;
                        got += s.written;
                    }
                });
                if (got != whole || std::memcmp(out.data(), data.data(), whole) != 0)
                    return std::printf("%s in pieces wrong\n", what.c_str()), 1;
                std::printf("%-40s %8.2f GB/s, in the cache %8.2f GB/s, 256 KiB pieces %8.2f GB/s\n", what.c_str(), mem,
                            cache, pieces);
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t size = (argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64) << 20;
    std::mt19937_64 rng(21);
    std::vector<unsigned char> data(size);
    for (auto& c : data) c = static_cast<unsigned char>(rng());

    // Encoded text and where each line starts and ends (without CR LF).
    std::vector<unsigned char> text;
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    text.reserve(size + size / 32);
    std::size_t start = 0;
    for (std::size_t k = 0; k < size; ++k) {
        const auto c = static_cast<unsigned char>(data[k] + 42);
        if (c == 0 || c == '\n' || c == '\r' || c == '=' || (text.size() == start && (c == '.' || c == ' '))) {
            text.push_back('=');
            text.push_back(static_cast<unsigned char>(c + 64));
        } else {
            text.push_back(c);
        }
        if (text.size() - start >= 128 || k + 1 == size) {
            lines.emplace_back(start, text.size());
            text.push_back('\r');
            text.push_back('\n');
            start = text.size();
        }
    }
    std::vector<unsigned char> out(text.size());
    std::size_t got = 0;
    bool esc = false;
    std::printf("kernel of the run: %s; %zu MiB, %zu characters\n", std::string(zorv::kernels::target()).c_str(),
                size >> 20, text.size());
    std::printf("%-34s %8.2f GB/s\n", "decode, plain, whole text",
                best(text.size(), [&] { got = decode_plain(text.data(), text.size(), out.data(), esc); }));
    if (got != size || std::memcmp(out.data(), data.data(), size) != 0) return std::puts("plain decoder wrong"), 1;
    // Every kernel, the best first.
    for (const auto& k : zorv::kernels::yenckernels()) {
        if (k.target == zorv::kernels::kPlain) continue;
        const std::string what = "decode, " + std::string(k.target) + ", whole text";
        std::printf("%-34s %8.2f GB/s\n", what.c_str(),
                    best(text.size(), [&] { got = k.decode(text.data(), text.size(), out.data(), esc); }));
        if (got != size || std::memcmp(out.data(), data.data(), size) != 0) return std::puts("vector decoder wrong"), 1;
    }
    std::printf("%-34s %8.2f GB/s\n", "decode, run's kernel, line by line", best(text.size(), [&] {
                    LineDecoder dec(128);
                    got = 0;
                    for (const auto& [from, to] : lines) got += dec.line(text.data() + from, to - from, out.data() + got);
                }));
    if (got != size || std::memcmp(out.data(), data.data(), size) != 0) return std::puts("line decoder wrong"), 1;
    // As the decoder meets them: whole data lines in pieces of the reader's
    // 64 KiB, in the cache when they are decoded.
    for (const auto& k : zorv::kernels::yenckernels()) {
        const std::string what = "lines, " + std::string(k.target) + ", 64 KiB pieces";
        std::printf("%-34s %8.2f GB/s\n", what.c_str(), best(text.size(), [&] {
                        got = 0;
                        bool e = false;
                        for (std::size_t at = 0; at < text.size();) {
                            const std::size_t n = std::min<std::size_t>(64 * 1024, text.size() - at);
                            const LinesDecoded r = k.decodelines(text.data() + at, n, out.data() + got, e, false);
                            got += r.bytes;
                            at += r.chars;
                            // The line that stopped the run (one beginning with an
                            // escape), or the end of the text: decoded on its own.
                            const auto* nl = static_cast<const unsigned char*>(
                                std::memchr(text.data() + at, '\n', text.size() - at));
                            const std::size_t to = nl ? static_cast<std::size_t>(nl - text.data()) + 1 : text.size();
                            if (r.chars == 0 || to - at < n - r.chars) {
                                got += k.decode(text.data() + at, to - at, out.data() + got, e);
                                at = to;
                            }
                        }
                    }));
        if (got != size || std::memcmp(out.data(), data.data(), size) != 0) return std::puts("lines decoder wrong"), 1;
    }
    std::uint32_t a = 0, b = 0;
    std::printf("%-34s %8.2f GB/s\n", "CRC-32, tables", best(size, [&] { a = crc32_plain(0, data.data(), size); }));
    std::printf("%-34s %8.2f GB/s\n", "CRC-32, run's kernel", best(size, [&] { b = crc32(0, data.data(), size); }));
    if (a != b) return std::puts("CRCs differ"), 1;
    // As the decoder does it: a part's bytes in pieces of 256 KiB, each in
    // the cache when its CRC is taken (one piece, as often as the whole
    // holds it).
    const std::size_t piece = std::min<std::size_t>(256 * 1024, size);
    std::printf("%-34s %8.2f GB/s\n", "CRC-32, run's kernel, 256 KiB", best(size / piece * piece, [&] {
                    for (std::size_t k = 0; k < size / piece; ++k) b = crc32(b, data.data(), piece);
                }));
    return base64rows(data);
}
