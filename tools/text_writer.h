// The report as text for a person: one item a line, sections indented under their headings.
#pragma once

#include <cstdio>

#include "tools/report_model.h"

namespace qor::report {

void WriteText(const Report& report, std::FILE* out);

}  // namespace qor::report
