// tablet-sim's command line.
#pragma once

#include <string>
#include <variant>

#include "service/tablet_service.h"

namespace qor::sim {

struct SimOptions {
    service::ServiceOptions service;
    std::string logFile;      // --log FILE: one line per request
    bool asService = false;   // --service: run under the service control manager
};

// The options, or the text of what is wrong with the command line.
std::variant<SimOptions, std::string> ParseOptions(int argc, char** argv);

inline constexpr const char kUsage[] =
    "usage: tablet-sim [--log FILE] [--version A.B.C[.S.B]] [--own-handles] [--data-size N] [--service]";

}  // namespace qor::sim
