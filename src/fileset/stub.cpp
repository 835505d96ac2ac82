// Placeholder until the file set subsystem lands.
#include "fileset/fileset.hpp"

namespace zorv {
void readallname(Run& r) { r.namelist = "~~~~~~~~.~~~\n"; r.listlength = 13; }
void newreadallname(Run& r, const std::string&) { r.namelist = "~~~~~~~~.~~~\n"; r.listlength = 13; }
void getonename(Run&) {}
BOOLEAN getnextname(Run& r) { r.allread = true; return false; }
}  // namespace zorv
