// The library's lock object and the scope object that holds it.
//
// Every lock is a fair lock: many application threads call in at once, and none may wait long
// for its turn (waiters queue in the order they came). The thread that holds one may take it
// again (a WTMgrContextEnum callback calls back into Wintab on the same thread).
#pragma once

#include <memory>

#include "diag/fair_lock.h"

class COrvSemaphore {
public:
    explicit COrvSemaphore(int tag);
    COrvSemaphore(const COrvSemaphore&) = delete;
    COrvSemaphore& operator=(const COrvSemaphore&) = delete;

    void Enter() { m_lock.Enter(); }
    void Leave() { m_lock.Leave(); }

private:
    CFairLock m_lock;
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
