// One side of a channel to the tablet service: a copy of the control block holding handles
// valid in this process, and the mapped data area in which request and answer images travel.
#pragma once

#include <windows.h>

#include <cstdint>

#include "link/control_block.h"
#include "link/service_watch.h"

// Answers of Read and Wait.
enum ChannelSignal : int {
    kChannelFailure = 0,
    kChannelAnswer = 1,
    kChannelOwnRequest = 3,
    kChannelOtherRequest = 4,
    kChannelClosed = 5,
    kChannelExtra = 6,
    kChannelTimeout = 7,
    kChannelServiceEnded = 8,  // the service's process has ended: nothing will answer
};

// Zeroes the block and writes both magics; a block that already has them is being reused by
// mistake, which is worth a trace line.
void MakeEmptyControlBlock(std::span<uint8_t, qor::channel::kControlBlockSize> block);

class CSharedMemoryInstance {
public:
    CSharedMemoryInstance();
    virtual ~CSharedMemoryInstance();
    CSharedMemoryInstance(const CSharedMemoryInstance&) = delete;
    CSharedMemoryInstance& operator=(const CSharedMemoryInstance&) = delete;

    int Read(DWORD timeout, HANDLE extra);
    int Wait(HANDLE extra, DWORD timeout);
    void Write();
    void Request();
    void UnWrite();
    void SignalClosed();

    // Sets the closed event, unmaps the data area, closes the six handles and forgets the
    // connection.
    void Close();
    // Maps the data area; refused (traced) unless its first region is committed, read-write and
    // at least as large as the block states.
    bool MapDataView();

    uint8_t* DataView() const { return m_view; }
    // The area's size as the block states it, but never more than this process really mapped.
    uint32_t DataSize() const;
    uint32_t ConnectionNumber() const;

protected:
    HANDLE Handle(uint32_t slot) const;
    // WaitForMultipleObjects over `count` objects, which also ends (kWaitServiceEnded) once the
    // watch finds the service gone. `objects` has room for one more.
    DWORD WaitWatchingService(HANDLE* objects, DWORD count, DWORD timeout) const;
    static constexpr DWORD kWaitServiceEnded = 0x200;

    qor::channel::ControlBlock m_block;
    bool m_clientSide = true;
    uint8_t* m_view = nullptr;
    size_t m_mappedBytes = 0;
    CServiceWatch m_serviceWatch;  // armed by the connect that filled m_block
};
