// What the in-process context tests share: contexts made the way the open makes them, the
// logged requests as text, and models that hand requests on to a set-up except where a test
// answers them itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "include/wintab.h"
#include "tests/unit/library_service.h"

namespace qor::test {

HCTX AsHCtx(std::uint32_t handle);

// A context created on the tablet's manager, as the open's Create does: its per-tablet handle.
std::uint32_t CreateContext(std::uint32_t systemId);

// "cmd=Set keys=2/0/1,12/0/0,5/1/4097,29/0/0 data=…" for each logged request since the log was
// last cleared; Steps() only "Set 29" (command and parameter id). The relay thread's fetches of
// the notifications the contexts raise (Listen) come when they come and are left out.
std::vector<std::string> Wire();
std::vector<std::string> Steps();
std::string Hex(const std::vector<std::uint8_t>& bytes);

// The set-up `fileName`, except for the requests `answer` answers (nothing: the set-up does).
using OverrideFunction = std::function<std::optional<service::Answer>(const service::Request&)>;
void UseSetupExcept(const std::string& fileName, OverrideFunction answer);

// The system ID of a request's tablet key, or −1 for a chain without one.
std::int64_t TabletOf(const service::Request& request);

bool Contains(const std::vector<std::string>& lines, const std::string& line);

// A record with every field set to something the service takes.
LOGCONTEXTA SampleRecord();

}  // namespace qor::test
