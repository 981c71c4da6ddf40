// The library's lock object and the scope object that holds it.
//
// Every lock is a critical section, so the thread that holds one may take it again (a
// WTMgrContextEnum callback calls back into Wintab on the same thread).
#pragma once

#include <windows.h>

#include <memory>

class COrvSemaphore {
public:
    explicit COrvSemaphore(int tag);
    ~COrvSemaphore();
    COrvSemaphore(const COrvSemaphore&) = delete;
    COrvSemaphore& operator=(const COrvSemaphore&) = delete;

    void Enter() { EnterCriticalSection(&m_section); }
    void Leave() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
    COrvSemaphore* m_self;
};

using SemaphorePtr = std::shared_ptr<COrvSemaphore>;

// Enters the semaphore for its scope. Holds its own counted copy, so the lock outlives the
// scope even if the process-wide pointer is dropped meanwhile; an empty pointer (after static
// destruction) means no locking at all.
class StSemaphoreLock {
public:
    explicit StSemaphoreLock(SemaphorePtr semaphore) : m_semaphore(std::move(semaphore))
    {
        if (m_semaphore)
            m_semaphore->Enter();
    }
    ~StSemaphoreLock()
    {
        if (m_semaphore)
            m_semaphore->Leave();
    }
    StSemaphoreLock(const StSemaphoreLock&) = delete;
    StSemaphoreLock& operator=(const StSemaphoreLock&) = delete;

private:
    SemaphorePtr m_semaphore;
};
