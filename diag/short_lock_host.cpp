/*
 * Keeps a heap-allocated std::mutex behind the lock's untyped pointer, created and deleted with
 * the lock.
 */
#include "diag/short_lock.h"

#include <mutex>

CShortLock::CShortLock() : m_state(new std::mutex) {}

CShortLock::~CShortLock() { delete static_cast<std::mutex*>(m_state); }

void CShortLock::Enter() { static_cast<std::mutex*>(m_state)->lock(); }

void CShortLock::Leave() { static_cast<std::mutex*>(m_state)->unlock(); }
