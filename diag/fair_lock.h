// A lock that is handed over in the order its waiters arrived, and that its owner may take again.
//
// A critical section is not fair: the thread that leaves it can take it again before a woken
// waiter runs, so under steady contention one caller can wait for seconds. Here a leaving owner
// gives the lock straight to the longest waiter; a thread that arrives later queues behind it.
// Each waiter sleeps on a condition variable of its own, so a hand-over wakes exactly one thread.
#pragma once

#include <windows.h>

#include <cstddef>

class CFairLock {
public:
    CFairLock() = default;
    CFairLock(const CFairLock&) = delete;
    CFairLock& operator=(const CFairLock&) = delete;

    // Takes the lock, or counts one more entry when this thread holds it already.
    void Enter();
    // Gives back one entry; the last one hands the lock to the longest waiter.
    void Leave();

    // Blocks until at least `count` threads wait for the lock: lets a test line threads up in a
    // known order without guessing at delays.
    void WaitForWaiters(std::size_t count);

private:
    struct Waiter {
        DWORD thread;
        CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
        bool granted = false;
        Waiter* next = nullptr;
    };

    SRWLOCK m_guard = SRWLOCK_INIT;  // guards everything below
    DWORD m_owner = 0;               // thread id, 0 while free
    unsigned m_depth = 0;            // the owner's entries
    Waiter* m_first = nullptr;       // the queue, oldest first; each waiter lives on its own stack
    Waiter* m_last = nullptr;
    std::size_t m_waiting = 0;
    std::size_t m_watchers = 0;  // threads in WaitForWaiters
    CONDITION_VARIABLE m_queueGrew = CONDITION_VARIABLE_INIT;
};
