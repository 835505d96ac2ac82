// The report's part of the run: the log file and the OK list.
#pragma once

#include <memory>

#include "host/files.hpp"

namespace zorv {

inline constexpr const char* kLogName = "zorv.log";
inline constexpr const char* kOkName = "zorv_ok.log";

struct RunFiles {
    std::unique_ptr<host::OutFile> logfp;     // "zorv.log" while the log is kept
    std::unique_ptr<host::OutFile> deletefp;  // "zorv_ok.log" while it is written
    bool filefailed = false;  // the log or the OK list could not be created or written
};

}  // namespace zorv
