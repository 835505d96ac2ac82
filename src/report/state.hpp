// The report's part of the run: the log file and the OK list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/files.hpp"

namespace zorv {

inline constexpr const char* kLogName = "zorv.log";
inline constexpr const char* kOkName = "zorv_ok.log";
// The OK list while the run makes it.  A name that begins with a dot is
// never listed, so it is never an input file or a part; it takes the name
// kOkName only once the parts it names are known to be decoded and on
// stable storage.  One left by a run that was cut short is removed by the
// next run.
inline constexpr const char* kOkScratch = ".zorv_ok.new";

struct RunFiles {
    std::unique_ptr<host::OutFile> logfp;     // "zorv.log" while the log is kept
    std::unique_ptr<host::OutFile> deletefp;  // the OK list's scratch file, open until the clean-up
    std::vector<std::string> oklist;  // the parts of complete postings, in list order
    bool okemptied = false;   // this run emptied (made) "zorv_ok.log"
    bool oklost = false;      // the list could not be made: nothing is deleted
    bool filefailed = false;  // the log or the OK list could not be created or written
};

}  // namespace zorv
