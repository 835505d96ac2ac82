// Names as the run compares and checks them, and the names an output may
// take on this host.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorv::host {

// The letters A to Z lower-cased, nothing else changed: how names (and
// keys) are folded when they are compared ignoring case.
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
std::string lowered(std::string_view s);

// The name in the form in which this host's file system takes names to be
// the same ignoring letter case: two names are one when their folds are
// equal.  POSIX hosts fold as DOS did, the letters A to Z alone; Windows
// folds every letter, by the file system's own rule.
std::string foldcase(std::string_view name);

// A name that holds no path, so that it can only mean an entry of the
// directory itself: not empty, not "." or "..", and no "/", "\" or NUL.
bool bare(std::string_view name);

// Whether a name the user gives holds a directory: a "/" or a "\" in it,
// and on Windows also a drive ("C:x", "C:*.*", which mean the current
// directory of that drive).
bool withdirectory(std::string_view name);

// The character that a valid UTF-8 sequence at text[at] encodes, and the
// sequence's length; length 0 where the bytes there are not valid UTF-8
// (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, or a code point above U+10FFFF).
struct Utf8 {
    char32_t code = 0;
    std::size_t length = 0;
};
Utf8 utf8at(std::string_view text, std::size_t at);

// ---- The names an output file may take

// Which host's rules a name is held to.  Both sets are known on every
// build, so that each can be checked anywhere; a run uses its own host's
// (hostnames()).
struct NameRules {
    // Windows: "\" and ":" are path characters too, <>"|?* are refused,
    // device names (CON, NUL.txt, ...) name no file, a name may not end in
    // a dot or a blank, and the length is counted in UTF-16 units.
    bool windows = false;
};
NameRules hostnames();

// The longest name a file of a directory may have: 255 bytes on POSIX
// hosts, 255 UTF-16 units on Windows.
inline constexpr std::size_t kNameLimit = 255;

// What stands against a name as an output name, by the name alone.
enum class NameFault {
    none,    // it may be written as it stands
    unsafe,  // it can be written, but is not safe to: made safe by changing characters
    cannot,  // it names no file of this directory: empty, "." or "..", a path, a device
};
NameFault namefault(std::string_view name, NameRules rules);

// The name without its path: what follows the last "/" (on Windows also
// the last "\" or ":").
std::string_view lastcomponent(std::string_view name, NameRules rules);

// The name made safe by the least change: every offending character (a
// path character, a control character, a Unicode format character, on
// Windows one of <>:"|?*) to "_", a leading "." or "-" to "_", on Windows
// a device name given a "_" at the end of its base and a last dot or blank
// to "_", an empty name "_", and a name over the limit cut at a character
// boundary, its extension kept.  namefault() of the result is none.
std::string madesafe(std::string_view name, NameRules rules);

// A name that Windows takes for a device, not a file: CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9 (also with the superscript digits 1, 2, 3), and
// the console's CONIN$ and CONOUT$; in any letter case, with or without an
// extension ("nul.txt", "Con.tar.gz"), blanks before the extension ignored
// ("nul .txt").
bool windowsdevice(std::string_view name);

}  // namespace zorv::host
