// tablet-sim's command line.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "service/model/model_config.h"
#include "service/tablet_service.h"

namespace qor::sim {

struct SimOptions {
    service::ServiceOptions service;
    std::string logFile;      // --log FILE: one line per request
    bool asService = false;   // --service: run under the service control manager
    std::optional<service::model::ModelConfig> config;  // --config FILE; else the built-in set-up
};

// The model the options describe.
std::unique_ptr<service::ServiceModel> MakeModel(const SimOptions& options);

// The options, or the text of what is wrong with the command line.
std::variant<SimOptions, std::string> ParseOptions(int argc, char** argv);

inline constexpr const char kUsage[] =
    "usage: tablet-sim [--config FILE] [--log FILE] [--version A.B.C[.S.B]] [--own-handles] [--data-size N] [--service]";

}  // namespace qor::sim
