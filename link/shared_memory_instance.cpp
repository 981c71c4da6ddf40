#include "link/shared_memory_instance.h"

#include "diag/trace.h"

using namespace qor::channel;

void MakeEmptyControlBlock(std::span<uint8_t, kControlBlockSize> block)
{
    if (HasMagics(block))
        TRACE_DEBUG("MakeEmptyControlBlock:This function should not be used on an existing control block\r\n");
    MakeEmpty(block);
}

CSharedMemoryInstance::CSharedMemoryInstance()
{
    // The block is checked for magics next, so it must not hold leftover bytes that could look
    // like them.
    m_block.fill(0);
    MakeEmptyControlBlock(m_block);
}

CSharedMemoryInstance::~CSharedMemoryInstance()
{
    if (m_view)
        Close();
}

HANDLE CSharedMemoryInstance::Handle(uint32_t slot) const
{
    // An empty slot gives a null handle.
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(Slot(m_block, slot)));
}

uint32_t CSharedMemoryInstance::DataSize() const
{
    const uint32_t stated = Field32(m_block, kDataSizeOffset);
    // Stated 8192 but mapped 4096 gives 4096; stated 5000 and mapped 8192 gives 5000. Before
    // MapDataView and after Close the result is 0.
    return m_mappedBytes < stated ? static_cast<uint32_t>(m_mappedBytes) : stated;
}

uint32_t CSharedMemoryInstance::ConnectionNumber() const { return Field32(m_block, kConnectionOffset); }

DWORD CSharedMemoryInstance::WaitWatchingService(HANDLE* objects, DWORD count, DWORD timeout) const
{
    const HANDLE process = m_serviceWatch.Process();
    if (process)
        objects[count] = process;
    const DWORD all = process ? count + 1 : count;
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        const ULONGLONG elapsed = GetTickCount64() - start;
        const DWORD remaining = timeout == INFINITE ? INFINITE
                                : elapsed >= timeout ? 0
                                                     : static_cast<DWORD>(timeout - elapsed);
        const DWORD slice = m_serviceWatch.Slice(remaining);
        const DWORD result = WaitForMultipleObjects(all, objects, FALSE, slice);
        if (process && result == WAIT_OBJECT_0 + count)
            return kWaitServiceEnded;
        if (result != WAIT_TIMEOUT)
            return result;
        if (m_serviceWatch.Ended())
            return kWaitServiceEnded;
        if (slice == remaining)
            return WAIT_TIMEOUT;
    }
}

int CSharedMemoryInstance::Read(DWORD timeout, HANDLE extra)
{
    HANDLE objects[] = {Handle(kClosedOffset), Handle(m_clientSide ? kAnswerReadyOffset : kRequestWrittenOffset),
                        extra, nullptr};
    const DWORD count = extra ? 3 : 2;
    const DWORD result = WaitWatchingService(objects, count, timeout);
    switch (result) {
    case WAIT_OBJECT_0: return kChannelClosed;
    case WAIT_OBJECT_0 + 1: return kChannelAnswer;
    case WAIT_TIMEOUT: return kChannelTimeout;
    case kWaitServiceEnded: return kChannelServiceEnded;
    default:
        if (extra && result == WAIT_OBJECT_0 + 2)
            return kChannelExtra;
        TRACE_DEBUG("CSharedMemoryInstance::Read %i Error %i\r\n", static_cast<int>(result),
                    static_cast<int>(GetLastError()));
        return kChannelFailure;
    }
}

int CSharedMemoryInstance::Wait(HANDLE extra, DWORD timeout)
{
    HANDLE objects[] = {Handle(kClosedOffset), Handle(m_clientSide ? kClientRequestOffset : kServiceRequestOffset),
                        Handle(m_clientSide ? kServiceRequestOffset : kClientRequestOffset), extra, nullptr};
    const DWORD count = extra ? 4 : 3;
    const DWORD result = WaitWatchingService(objects, count, timeout);
    switch (result) {
    case WAIT_OBJECT_0: return kChannelClosed;
    case WAIT_OBJECT_0 + 1: return kChannelOwnRequest;
    case WAIT_OBJECT_0 + 2: return kChannelOtherRequest;
    case WAIT_TIMEOUT: return kChannelTimeout;
    case kWaitServiceEnded: return kChannelServiceEnded;
    default:
        if (extra && result == WAIT_OBJECT_0 + 3)
            return kChannelExtra;
        TRACE_DEBUG("CSharedMemoryInstance::Wait %i Error %i\r\n", static_cast<int>(result),
                    static_cast<int>(GetLastError()));
        return kChannelFailure;
    }
}

void CSharedMemoryInstance::Write()
{
    // Sets the event that the other side's Read waits for, so the image must be complete in the
    // data area before this call.
    if (!SetEvent(Handle(m_clientSide ? kRequestWrittenOffset : kAnswerReadyOffset)))
        TRACE_DEBUG("CSharedMemoryInstance::Write SetEvent Failed %i\r\n", static_cast<int>(GetLastError()));
}

void CSharedMemoryInstance::Request()
{
    if (!SetEvent(Handle(m_clientSide ? kClientRequestOffset : kServiceRequestOffset)))
        TRACE_DEBUG("CSharedMemoryInstance::Request SetEvent Failed %i\r\n", static_cast<int>(GetLastError()));
}

void CSharedMemoryInstance::UnWrite()
{
    // Clears the same event that Write sets on this side.
    if (!ResetEvent(Handle(m_clientSide ? kRequestWrittenOffset : kAnswerReadyOffset)))
        TRACE_DEBUG("CSharedMemoryInstance::UnWrite ResetEvent Failed %i\r\n", static_cast<int>(GetLastError()));
}

void CSharedMemoryInstance::SignalClosed()
{
    if (const HANDLE closed = Handle(kClosedOffset))
        SetEvent(closed);
}

void CSharedMemoryInstance::Close()
{
    SignalClosed();
    m_serviceWatch.Stop();
    if (m_view)
        UnmapViewOfFile(m_view);
    m_view = nullptr;
    m_mappedBytes = 0;
    for (uint32_t slot : kHandleSlots) {
        if (const HANDLE handle = Handle(slot))
            CloseHandle(handle);
        SetSlot(m_block, slot, 0);
    }
    SetField32(m_block, kProcessIdOffset, 0);
    SetSlot(m_block, kConnectionOffset, 0);
    SetField32(m_block, kDataSizeOffset, 0);
}

bool CSharedMemoryInstance::MapDataView()
{
    void* view = MapViewOfFile(Handle(kDataMappingOffset), FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view)
        return false;
    // Only pages that are there and writable, as many as the block states: a reserved or
    // read-only area would fault on the first exchange.
    MEMORY_BASIC_INFORMATION region = {};
    const DWORD protection = VirtualQuery(view, &region, sizeof region) != 0 ? region.Protect & 0xFF : 0;
    const bool usable = region.State == MEM_COMMIT && (region.Protect & PAGE_GUARD) == 0 &&
                        (protection == PAGE_READWRITE || protection == PAGE_EXECUTE_READWRITE);
    if (!usable || region.RegionSize < Field32(m_block, kDataSizeOffset)) {
        TRACE_DEBUG("Data area refused: state %lx, protection %lx, %lu bytes\r\n", static_cast<unsigned long>(region.State),
                    static_cast<unsigned long>(region.Protect), static_cast<unsigned long>(region.RegionSize));
        UnmapViewOfFile(view);
        return false;
    }
    m_view = static_cast<uint8_t*>(view);
    m_mappedBytes = region.RegionSize;
    return true;
}
