/*
 * Performs the client's half of the connect handshake through the service's named mutex, control
 * block and events. The calls build on each other: check the mutex, open the block and leave this
 * process's id in it, set the request event, wait for the ready event, then take the handles over.
 * The named block is shared with other clients and is held only through `m_sharedBlock`; the
 * finished copy goes into the inherited `m_block`, which the channel works from afterwards.
 */
#include "link/shared_memory_client.h"

#include <algorithm>

#include "diag/trace.h"

using namespace qor::channel;

namespace {

// A kernel handle that is closed when its scope ends.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : m_handle(handle) {}
    ~OwnedHandle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

std::span<uint8_t, kControlBlockSize> BlockAt(uint8_t* view)
{
    return std::span<uint8_t, kControlBlockSize>(view, kControlBlockSize);
}

}  // namespace

// Releases only the named block; the base destructor runs next and deals with the channel itself.
CSharedMemoryClient::~CSharedMemoryClient() { CloseControlBlock(); }

void CSharedMemoryClient::CloseControlBlock()
{
    if (m_sharedBlock)
        UnmapViewOfFile(m_sharedBlock);
    if (m_sharedMapping)
        CloseHandle(m_sharedMapping);
    m_sharedBlock = nullptr;
    m_sharedMapping = nullptr;
}

int CSharedMemoryClient::WaitForMutex(DWORD timeout)
{
    const char* name = ObjectName(NamedObject::Mutex);
    OwnedHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, name));
    if (!mutex.get()) {
        TRACE_DEBUG("Could not open Mutex %s\r\n", name);
        return kGateMissing;
    }
    const DWORD result = WaitForSingleObject(mutex.get(), timeout);
    // An abandoned mutex is owned after the wait too, so it is released as well, but it is not
    // reported as acquired.
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
        ReleaseMutex(mutex.get());
    return result == WAIT_OBJECT_0 ? kGateAcquired : kGateNotInTime;
}

bool CSharedMemoryClient::OpenControlBlock()
{
    // Lets the method be called again without leaking the earlier view and mapping.
    CloseControlBlock();
    const char* name = ObjectName(NamedObject::ControlBlock);
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
    if (!mapping) {
        TRACE_DEBUG("Could not open memory map %s\r\n", name);
        return false;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    MEMORY_BASIC_INFORMATION region = {};
    if (view && (VirtualQuery(view, &region, sizeof region) == 0 || region.RegionSize < kControlBlockSize)) {
        // A mapping smaller than a block is not the service's.
        UnmapViewOfFile(view);
        view = nullptr;
        // Gives the trace below a fitting error code, since the mapping call itself succeeded.
        SetLastError(ERROR_INVALID_DATA);
    }
    if (!view) {
        TRACE_DEBUG("Could not map memory file %i\r\n", static_cast<int>(GetLastError()));
        CloseHandle(mapping);
        return false;
    }
    // The members are set only once the view has been checked, so a failed call leaves both null.
    m_sharedMapping = mapping;
    m_sharedBlock = static_cast<uint8_t*>(view);
    // TakeOverHandles later compares the id it finds here with this process's own to learn whose
    // handle values the block holds.
    SetField32(BlockAt(m_sharedBlock), kProcessIdOffset, GetCurrentProcessId());
    return true;
}

bool CSharedMemoryClient::SignalRequest()
{
    const char* name = ObjectName(NamedObject::RequestEvent);
    OwnedHandle event(OpenEventA(EVENT_ALL_ACCESS, FALSE, name));
    if (!event.get()) {
        TRACE_DEBUG("Could not open connection event %s\r\n", name);
        return false;
    }
    SetEvent(event.get());
    return true;
}

int CSharedMemoryClient::WaitForReady(DWORD timeout)
{
    const char* name = ObjectName(NamedObject::ReadyEvent);
    OwnedHandle event(OpenEventA(SYNCHRONIZE, FALSE, name));
    if (!event.get()) {
        TRACE_DEBUG("Could not open ready event %s\r\n", name);
        return kGateMissing;
    }
    return WaitForSingleObject(event.get(), timeout) == WAIT_OBJECT_0 ? kGateAcquired : kGateNotInTime;
}

bool CSharedMemoryClient::TakeOverHandles()
{
    if (!m_sharedBlock)
        return false;
    // Work on a private copy: the shared bytes can change under us while we read them.
    ControlBlock shared;
    std::copy_n(m_sharedBlock, kControlBlockSize, shared.begin());

    ControlBlock local = {};
    MakeEmptyControlBlock(local);
    const DWORD ownId = GetCurrentProcessId();
    const uint32_t serviceId = Field32(shared, kProcessIdOffset);
    // A foreign id means the handle values are valid only in that process and must be duplicated.
    // Our own id means they already work here, and the block is taken as it is.
    if (serviceId != ownId) {
        SetField32(local, kProcessIdOffset, ownId);
        SetSlot(local, kConnectionOffset, Field32(shared, kConnectionOffset));
        OwnedHandle service(OpenProcess(PROCESS_DUP_HANDLE, FALSE, serviceId));
        OwnedHandle self(OpenProcess(PROCESS_DUP_HANDLE, FALSE, ownId));
        // If either process can't be opened, the slots and the data size keep their empty values
        // and the check below decides.
        if (service.get() && self.get()) {
            for (uint32_t slot : kHandleSlots) {
                HANDLE copy = nullptr;
                // A slot holds 32 bits, which is enough in a 64-bit process too, because Windows
                // handles have only 32 significant bits.
                const HANDLE source = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(Slot(shared, slot)));
                const DWORD access = slot == kDataMappingOffset ? SECTION_ALL_ACCESS : EVENT_ALL_ACCESS;
                // A failed copy leaves its slot empty and the loop goes on; the copies that did
                // succeed are closed at the end if the block turns out incomplete.
                if (DuplicateHandle(service.get(), source, self.get(), &copy, access, FALSE, 0))
                    SetSlot(local, slot, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(copy)));
                else
                    TRACE_DEBUG("Could not duplicate handle %i\r\n", static_cast<int>(GetLastError()));
            }
            SetField32(local, kDataSizeOffset, Field32(shared, kDataSizeOffset));
        }
    } else {
        local = shared;
    }
    // Leave the shared block empty for the next client; our handles stay open.
    MakeEmpty(BlockAt(m_sharedBlock));
    // With this assignment the instance becomes the owner of the handles. Until then `m_block` is
    // unchanged, so a failed takeover leaves nothing half filled.
    if (IsComplete(local)) {
        m_block = local;
        return true;
    }
    // An incomplete block is never used, and what it holds is ours either way: the handles we
    // duplicated, or those the service duplicated into this process before naming it.
    for (uint32_t slot : kHandleSlots)
        if (const uint32_t handle = Slot(local, slot))
            CloseHandle(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)));
    return false;
}
