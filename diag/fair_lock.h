// A lock that no waiter waits on for long, and that its owner may take again.
//
// A critical section is not fair: the thread that leaves it can take it again before a woken
// waiter runs, so under steady contention one caller can wait for seconds. Here waiters queue
// in arrival order and only the longest waiter is woken. A lock that is let go while its longest
// waiter has waited less than the pass-over limit is freed, and a running thread may take it
// before that waiter wakes: that keeps the lock busy instead of waiting for a thread to be
// scheduled. Once the longest waiter has waited the limit, the leaving owner hands the lock
// straight to it, and so on down the queue, so that no wait runs much over the limit plus the
// queue's turns.
#pragma once

#include <windows.h>

#include <cstddef>

class CFairLock {
public:
    // A limit of 0 hands over every time, strictly in arrival order.
    explicit CFairLock(unsigned passOverMicroseconds = kPassOverMicroseconds);
    ~CFairLock();
    CFairLock(const CFairLock&) = delete;
    CFairLock& operator=(const CFairLock&) = delete;

    // Takes the lock, or counts one more entry when this thread holds it already.
    void Enter();
    // Gives back one entry; the last one frees the lock or hands it to the longest waiter.
    void Leave();

    // Blocks until at least `count` threads wait for the lock: lets a test line threads up in a
    // known order without guessing at delays.
    void WaitForWaiters(std::size_t count);

    // Long enough for many requests to the tablet service in a row, short beside the waits users
    // notice: the slowest call stays within about this plus one turn of every waiter.
    static constexpr unsigned kPassOverMicroseconds = 20000;

private:
    // A waiter's place in the queue. Leave wakes a waiter after letting go of the guard, so that
    // the waiter does not wake only to wait for the guard; the places are therefore kept by the
    // lock and used again, never freed while it lives, and a wake that comes late only wakes the
    // next user of the place for nothing. When no place can be had, a waiter waits in one on its
    // own stack, which Leave wakes while it still holds the guard.
    struct Waiter {
        DWORD thread = 0;
        LONGLONG since = 0;  // performance counter at arrival
        CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
        bool granted = false;  // handed over by Leave, already out of the queue
        bool kept = false;     // one of the lock's own places
        Waiter* next = nullptr;
    };

    Waiter* Place(Waiter& onStack);
    void Queue(Waiter& waiter);
    Waiter* TakeFirst();
    void Own(DWORD thread);

    const LONGLONG m_passOverTicks;
    SRWLOCK m_guard = SRWLOCK_INIT;  // guards everything below
    DWORD m_owner = 0;               // thread id, 0 while free
    unsigned m_depth = 0;            // the owner's entries
    Waiter* m_first = nullptr;       // the queue, oldest first; each waiter lives on its own stack
    Waiter* m_last = nullptr;
    Waiter* m_spare = nullptr;  // places free for use
    std::size_t m_waiting = 0;
    std::size_t m_watchers = 0;  // threads in WaitForWaiters
    CONDITION_VARIABLE m_queueGrew = CONDITION_VARIABLE_INIT;
};
