// The platform side of the trace: debugger output and the trace file.
#pragma once

#include <string>

namespace qor {

// Process attach: a non-empty base name becomes "<base><process id>.txt", the file is opened
// (or retried with each later line) and, with the debug switch on, the choice is traced.
void ConfigureTraceFile(const std::wstring& baseName);

// The extended trace file name; empty while no trace file is in use.
const std::wstring& TraceFileName();

}  // namespace qor
