// Counts a test's programs report about their own process.
#pragma once

#include <cstdint>
#include <set>

namespace qor::test {

unsigned long OwnThreadCount();
// The ids of the threads this process runs now.
std::set<unsigned long> OwnThreadIds();

// Handles of this process, read from the system's handle table (GetProcessHandleCount answers 0
// under Wine); 0 only when the table cannot be read.
unsigned long OwnHandleCount();

// The TLS index the next TlsAlloc would hand out: it grows when TLS slots leak.
unsigned long LowestFreeTlsIndex();

// Bytes of committed private memory in this process's address space.
uint64_t CommittedPrivateBytes();

}  // namespace qor::test
