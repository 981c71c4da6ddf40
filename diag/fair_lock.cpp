#include "diag/fair_lock.h"

void CFairLock::Enter()
{
    const DWORD self = GetCurrentThreadId();
    AcquireSRWLockExclusive(&m_guard);
    if (m_owner == self) {
        ++m_depth;
    } else if (m_owner == 0) {
        // Free means nobody waits either: a leaving owner with waiters hands over, never frees.
        m_owner = self;
        m_depth = 1;
    } else {
        Waiter waiter{self};
        if (m_last)
            m_last->next = &waiter;
        else
            m_first = &waiter;
        m_last = &waiter;
        ++m_waiting;
        if (m_watchers)
            WakeAllConditionVariable(&m_queueGrew);
        // Leave grants the lock under the guard, so a grant is never missed; the loop only
        // absorbs spurious wake-ups.
        while (!waiter.granted)
            SleepConditionVariableSRW(&waiter.wake, &m_guard, INFINITE, 0);
    }
    ReleaseSRWLockExclusive(&m_guard);
}

void CFairLock::Leave()
{
    AcquireSRWLockExclusive(&m_guard);
    if (--m_depth == 0) {
        Waiter* next = m_first;
        if (next) {
            m_first = next->next;
            if (!m_first)
                m_last = nullptr;
            --m_waiting;
            m_owner = next->thread;
            m_depth = 1;
            next->granted = true;
            // The waiter cannot leave its wait (and take its node off the stack) before the guard
            // is released below.
            WakeConditionVariable(&next->wake);
        } else {
            m_owner = 0;
        }
    }
    ReleaseSRWLockExclusive(&m_guard);
}

void CFairLock::WaitForWaiters(std::size_t count)
{
    AcquireSRWLockExclusive(&m_guard);
    ++m_watchers;
    while (m_waiting < count)
        SleepConditionVariableSRW(&m_queueGrew, &m_guard, INFINITE, 0);
    --m_watchers;
    ReleaseSRWLockExclusive(&m_guard);
}
