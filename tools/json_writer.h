// The report as one JSON document.
#pragma once

#include <nlohmann/json.hpp>

#include "tools/report_model.h"

namespace qor::report {

nlohmann::ordered_json ToJson(const Report& report);

}  // namespace qor::report
