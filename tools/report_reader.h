// Gathers the report from a loaded Qor_Tablet.dll: the versions through OrvelaVersion, every
// category through WTInfoA.
#pragma once

#include <windows.h>

#include "tools/report_model.h"

namespace qor::report {

// False when the library lacks an export the report needs.
bool ReadReport(HMODULE library, Report& report);

}  // namespace qor::report
