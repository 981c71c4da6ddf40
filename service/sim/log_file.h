// --log FILE: the request log's lines, written and flushed one by one so that a test can read
// the file while tablet-sim runs.
#pragma once

#include <string>

#include "service/request_log.h"

namespace qor::sim {

// False when the file cannot be created. The file stays open as long as the log keeps the sink.
bool WriteLogLinesTo(const std::string& path, service::RequestLog& log);

}  // namespace qor::sim
