// The library's fair lock: waiters get it in the order they arrived; with no pass-over limit it
// is handed over also when the leaving owner asks for it again at once; its owner may take it
// again; and no waiter is left asleep when many threads take turns. Each thread is lined up only
// once the lock reports it waiting, so the order does not hang on timing.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "diag/fair_lock.h"
#include "diag/orv_semaphore.h"

namespace {

// Threads that each take the lock once and write down their name while they hold it.
class Arrivals {
public:
    explicit Arrivals(CFairLock& lock) : m_lock(lock) {}
    ~Arrivals()
    {
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // Starts a thread that asks for the lock, and returns once it waits for it.
    void Queue(const std::string& name)
    {
        m_threads.emplace_back([this, name] {
            m_lock.Enter();
            m_order.push_back(name);
            m_lock.Leave();
        });
        m_lock.WaitForWaiters(m_threads.size());
    }
    // Under the lock, like the threads.
    void Note(const std::string& name) { m_order.push_back(name); }

    std::vector<std::string> Order()
    {
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
        return m_order;
    }

private:
    CFairLock& m_lock;
    std::vector<std::thread> m_threads;
    std::vector<std::string> m_order;
};

// Strict hand-over, and the library's pass-over limit.
constexpr unsigned kLimits[] = {0, CFairLock::kPassOverMicroseconds};

TEST(FairLock, WaitersGetItInArrivalOrder)
{
    for (const unsigned limit : kLimits) {
        SCOPED_TRACE("pass-over limit " + std::to_string(limit) + " us");
        CFairLock lock(limit);
        Arrivals arrivals(lock);
        lock.Enter();
        for (const char* name : {"first", "second", "third", "fourth", "fifth"})
            arrivals.Queue(name);
        lock.Leave();
        EXPECT_EQ(arrivals.Order(), (std::vector<std::string>{"first", "second", "third", "fourth", "fifth"}));
    }
}

TEST(FairLock, WithoutAPassOverLimitALeavingOwnerThatAsksAgainQueuesBehindTheWaiters)
{
    CFairLock lock(0);
    Arrivals arrivals(lock);
    lock.Enter();
    arrivals.Queue("waiter");
    lock.Leave();
    lock.Enter();
    arrivals.Note("owner again");
    lock.Leave();
    EXPECT_EQ(arrivals.Order(), (std::vector<std::string>{"waiter", "owner again"}));
}

TEST(FairLock, ItsOwnerTakesItAgainAndLetsGoOnlyAtItsLastLeave)
{
    CFairLock lock(0);
    Arrivals arrivals(lock);
    lock.Enter();
    lock.Enter();
    arrivals.Queue("waiter");
    lock.Enter();  // the owner is not queued behind the waiter
    lock.Leave();
    lock.Leave();
    arrivals.Note("owner, one entry left");
    lock.Leave();
    EXPECT_EQ(arrivals.Order(), (std::vector<std::string>{"owner, one entry left", "waiter"}));
}

// The library's scope lock over it: nested on one thread, and no locking without a semaphore.
TEST(FairLock, TheScopeLockNestsOnOneThreadAndAnEmptyPointerLocksNothing)
{
    const SemaphorePtr semaphore = std::make_shared<COrvSemaphore>(0);
    std::atomic<bool> otherHadIt{false};
    std::thread other;
    {
        StSemaphoreLock outer(semaphore);
        {
            StSemaphoreLock inner(semaphore);
        }
        other = std::thread([&] {
            StSemaphoreLock guard(semaphore);
            otherHadIt = true;
        });
        // An empty pointer locks nothing: this thread passes while the semaphore is held.
        std::thread([] { StSemaphoreLock none{SemaphorePtr()}; }).join();
        EXPECT_FALSE(otherHadIt) << "the inner scope gave the semaphore away";
    }
    other.join();  // would hang had the scopes left an entry behind
    EXPECT_TRUE(otherHadIt);
}

// Many threads, each taking the lock over and over (sometimes twice over): every turn is had
// alone, none is lost, and every thread ends.
TEST(FairLock, ManyThreadsTakingTurnsAllFinishAndNeverOverlap)
{
    constexpr int kThreads = 64;
    constexpr int kTurns = 1000;
    for (const unsigned limit : kLimits) {
        SCOPED_TRACE("pass-over limit " + std::to_string(limit) + " us");
        CFairLock lock(limit);
        long turns = 0;
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int n = 0; n < kTurns; ++n) {
                    const bool nested = (n + t) % 7 == 0;
                    lock.Enter();
                    if (nested)
                        lock.Enter();
                    if (inside.fetch_add(1) != 0)
                        ++overlaps;
                    ++turns;
                    inside.fetch_sub(1);
                    if (nested)
                        lock.Leave();
                    lock.Leave();
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(turns, long{kThreads} * kTurns);
        EXPECT_EQ(overlaps, 0);
    }
}

}  // namespace
