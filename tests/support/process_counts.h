// Counts a test's programs report about their own process.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace qor::test {

unsigned long OwnThreadCount();
// The ids of the threads this process runs now.
std::set<unsigned long> OwnThreadIds();

// Handles of this process, read from the system's handle table (GetProcessHandleCount answers 0
// under Wine); 0 only when the table cannot be read.
unsigned long OwnHandleCount();
// The same handles by the kind of object they name ("Event 12 Section 3 ..."), to show what a
// count that grew holds.
std::string OwnHandleKinds();

// The TLS index the next TlsAlloc would hand out: it grows when TLS slots leak.
unsigned long LowestFreeTlsIndex();

// Bytes of committed private memory in this process's address space.
uint64_t CommittedPrivateBytes();

// Bytes of the file-mapping views in this process's address space (a shared-memory area that is
// never unmapped shows here, not in the private bytes).
uint64_t MappedViewBytes();

}  // namespace qor::test
