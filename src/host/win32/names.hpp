// What a name of the run may be on Windows.
#pragma once

#include <string_view>

namespace zorv::host::win32 {

// A name that Windows takes for a device, not a file: CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9 (also with the superscript digits 1, 2, 3), and
// the console's CONIN$ and CONOUT$; in any letter case, with or without an
// extension ("nul.txt", "Con.tar.gz"), blanks before the extension ignored
// ("nul .txt").  Such a name is never opened, created or deleted.
bool device_name(std::string_view name);

// A name of an entry of the directory itself: not empty, not "." or "..",
// no NUL, no path separator ("/" or "\"), no ":" (a drive or an alternate
// data stream), and no device name.
bool bare(std::string_view name);

// A bare name that a new file may take: Windows drops a blank or a dot at
// the end of a name everywhere but in the literal path form, so a file
// made with one could not be reached, renamed or deleted by other programs.
bool creatable(std::string_view name);

}  // namespace zorv::host::win32
