// A short, non-recursive lock for the modules that include no Windows header: a slim
// reader/writer lock on Windows (nothing to create or give back), a std::mutex on the host.
#pragma once

class CShortLock {
public:
    CShortLock();
    ~CShortLock();
    CShortLock(const CShortLock&) = delete;
    CShortLock& operator=(const CShortLock&) = delete;

    void Enter();
    void Leave();

private:
    void* m_state;
};

// Holds a CShortLock for its scope.
class StShortLock {
public:
    explicit StShortLock(CShortLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~StShortLock() { m_lock.Leave(); }
    StShortLock(const StShortLock&) = delete;
    StShortLock& operator=(const StShortLock&) = delete;

private:
    CShortLock& m_lock;
};
