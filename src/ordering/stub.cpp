// Placeholder until the ordering subsystem lands.
#include "ordering/ordering.hpp"

#include "report/report.hpp"

namespace zorv {
void get_subject(Run&, int) {}
void analyze(Run&, int&, int&, int) {}
void sortname(Run& r) { closeoklist(r); r.namelist = "\n"; r.listlength = 1; r.index = 0; r.firstname = true; r.allread = false; }
}  // namespace zorv
