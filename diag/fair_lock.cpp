#include "diag/fair_lock.h"

#include <new>

namespace {

LONGLONG Ticks()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

LONGLONG TicksFor(unsigned microseconds)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart * microseconds / 1000000;
}

}  // namespace

CFairLock::CFairLock(unsigned passOverMicroseconds) : m_passOverTicks(TicksFor(passOverMicroseconds)) {}

CFairLock::~CFairLock()
{
    while (Waiter* spare = m_spare) {
        m_spare = spare->next;
        delete spare;
    }
}

CFairLock::Waiter* CFairLock::Place(Waiter& onStack)
{
    Waiter* place = m_spare;
    if (place)
        m_spare = place->next;
    else
        place = new (std::nothrow) Waiter;
    if (!place)
        return &onStack;
    // Its condition variable is left as it is: a late wake may still be touching it.
    place->granted = false;
    place->kept = true;
    place->next = nullptr;
    return place;
}

void CFairLock::Queue(Waiter& waiter)
{
    if (m_last)
        m_last->next = &waiter;
    else
        m_first = &waiter;
    m_last = &waiter;
    ++m_waiting;
    if (m_watchers)
        WakeAllConditionVariable(&m_queueGrew);
}

CFairLock::Waiter* CFairLock::TakeFirst()
{
    Waiter* first = m_first;
    m_first = first->next;
    if (!m_first)
        m_last = nullptr;
    --m_waiting;
    return first;
}

void CFairLock::Own(DWORD thread)
{
    m_owner = thread;
    m_depth = 1;
}

void CFairLock::Enter()
{
    const DWORD self = GetCurrentThreadId();
    AcquireSRWLockExclusive(&m_guard);
    if (m_owner == self) {
        ++m_depth;
    } else if (m_owner == 0) {
        Own(self);
    } else {
        Waiter onStack;
        Waiter& waiter = *Place(onStack);
        waiter.thread = self;
        waiter.since = Ticks();
        Queue(waiter);
        // Each time the lock is let go, Leave decides under the guard who is woken, so no wake-up
        // is missed; a waiter that finds the lock taken again sleeps on as the first.
        for (;;) {
            SleepConditionVariableSRW(&waiter.wake, &m_guard, INFINITE, 0);
            if (waiter.granted)
                break;
            if (m_owner == 0 && m_first == &waiter) {
                TakeFirst();
                Own(self);
                break;
            }
        }
        if (waiter.kept) {
            waiter.next = m_spare;
            m_spare = &waiter;
        }
    }
    ReleaseSRWLockExclusive(&m_guard);
}

void CFairLock::Leave()
{
    Waiter* woken = nullptr;
    CONDITION_VARIABLE* lateWake = nullptr;
    AcquireSRWLockExclusive(&m_guard);
    if (--m_depth == 0) {
        if (!m_first) {
            m_owner = 0;
        } else if (Ticks() - m_first->since >= m_passOverTicks) {
            woken = TakeFirst();
            Own(woken->thread);
            woken->granted = true;
        } else {
            m_owner = 0;
            woken = m_first;
        }
        // A waiter on its own stack may be gone as soon as the guard is let go.
        if (woken && woken->kept)
            lateWake = &woken->wake;
        else if (woken)
            WakeConditionVariable(&woken->wake);
    }
    ReleaseSRWLockExclusive(&m_guard);
    if (lateWake)
        WakeConditionVariable(lateWake);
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
