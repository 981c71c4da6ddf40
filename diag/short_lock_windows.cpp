#include "diag/short_lock.h"

#include <windows.h>

// An SRW lock is one pointer, all zero when free.
static_assert(sizeof(SRWLOCK) == sizeof(void*));

CShortLock::CShortLock() : m_state(nullptr) {}

CShortLock::~CShortLock() = default;

void CShortLock::Enter() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&m_state)); }

void CShortLock::Leave() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&m_state)); }
