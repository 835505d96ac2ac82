// The report's part of the run: the OK list while the run makes it.
#pragma once

#include <memory>

#include "host/files.hpp"

namespace zorv {

struct RunFiles {
    std::unique_ptr<host::OutFile> scratchlist;  // the OK list's scratch file, open until the clean-up
    bool okemptied = false;   // this run emptied (made) "zorv_ok.log"
    bool oklost = false;      // the list could not be made: nothing is deleted
};

}  // namespace zorv
