#include "link/shared_memory_client.h"

#include <algorithm>
#include <array>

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

CSharedMemoryClient::~CSharedMemoryClient()
{
    CloseRequestEvent();
    CloseControlBlock();
    // A block taken over whose area was refused: what this process duplicated is its own to close.
    if (!m_view && m_duplicatedHere)
        CloseDuplicates(m_block);
}

void CSharedMemoryClient::CloseRequestEvent()
{
    if (m_requestEvent)
        CloseHandle(m_requestEvent);
    m_requestEvent = nullptr;
}

void CSharedMemoryClient::CloseDuplicates(const ControlBlock& block) const
{
    for (uint32_t slot : kHandleSlots)
        if (const uint32_t handle = Slot(block, slot))
            CloseHandle(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)));
}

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
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
        ReleaseMutex(mutex.get());
    return result == WAIT_OBJECT_0 ? kGateAcquired : kGateNotInTime;
}

bool CSharedMemoryClient::OpenControlBlock()
{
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
        SetLastError(ERROR_INVALID_DATA);
    }
    if (!view) {
        TRACE_DEBUG("Could not map memory file %i\r\n", static_cast<int>(GetLastError()));
        CloseHandle(mapping);
        return false;
    }
    m_sharedMapping = mapping;
    m_sharedBlock = static_cast<uint8_t*>(view);
    SetField32(BlockAt(m_sharedBlock), kProcessIdOffset, GetCurrentProcessId());
    return true;
}

bool CSharedMemoryClient::SignalRequest()
{
    const char* name = ObjectName(NamedObject::RequestEvent);
    CloseRequestEvent();
    m_requestEvent = OpenEventA(EVENT_ALL_ACCESS, FALSE, name);
    if (!m_requestEvent) {
        TRACE_DEBUG("Could not open connection event %s\r\n", name);
        return false;
    }
    m_heldBefore = CHeldHandles::List();
    if (!m_heldBefore)
        TRACE_DEBUG("Could not list the handles of this process\r\n");
    SetEvent(m_requestEvent);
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
    // Work on a private copy, each byte read once: the shared bytes can change under us.
    ControlBlock shared;
    qor::CopyShared(m_sharedBlock, shared);

    ControlBlock local = {};
    MakeEmptyControlBlock(local);
    const DWORD ownId = GetCurrentProcessId();
    const uint32_t serviceId = Field32(shared, kProcessIdOffset);
    if (serviceId != ownId) {
        SetField32(local, kProcessIdOffset, ownId);
        SetSlot(local, kConnectionOffset, Field32(shared, kConnectionOffset));
        OwnedHandle service(OpenProcess(PROCESS_DUP_HANDLE, FALSE, serviceId));
        OwnedHandle self(OpenProcess(PROCESS_DUP_HANDLE, FALSE, ownId));
        if (service.get() && self.get()) {
            for (uint32_t slot : kHandleSlots) {
                HANDLE copy = nullptr;
                const HANDLE source = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(Slot(shared, slot)));
                const DWORD access = slot == kDataMappingOffset ? SECTION_ALL_ACCESS : EVENT_ALL_ACCESS;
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
    const bool duplicatedHere = serviceId != ownId;
    // Leave the shared block empty for the next client; our handles stay open.
    MakeEmpty(BlockAt(m_sharedBlock));
    CloseRequestEvent();
    if (IsComplete(local) && AreTheServicesHandles(local, duplicatedHere)) {
        m_block = local;
        m_duplicatedHere = duplicatedHere;
        return true;
    }
    // A refused block is never used. Values the block merely names may be anybody's, the
    // application's own among them: only the duplicates made here, and handles of the slot's kind
    // that this process did not hold before it signalled (the service's duplicates), are closed.
    if (duplicatedHere)
        CloseDuplicates(local);
    else
        CloseHandedOver(local);
    return false;
}

void CSharedMemoryClient::CloseHandedOver(const ControlBlock& block) const
{
    if (!m_heldBefore)
        return;
    std::array<uint32_t, kHandleSlots.size()> closed = {};
    for (std::size_t i = 0; i < kHandleSlots.size(); ++i) {
        const uint32_t slot = kHandleSlots[i];
        const uint32_t value = Slot(block, slot);
        const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
        const HandleKind kind = slot == kDataMappingOffset ? HandleKind::Section : HandleKind::Event;
        if (value == 0 || m_heldBefore->Holds(value) || std::count(closed.begin(), closed.end(), value) != 0 ||
            !IsHandleOfKind(handle, kind))
            continue;
        CloseHandle(handle);
        closed[i] = value;
    }
}

bool CSharedMemoryClient::AreTheServicesHandles(const ControlBlock& block, bool duplicatedHere) const
{
    if (!duplicatedHere && !m_heldBefore) {
        TRACE_DEBUG("Control block handles refused: this process's own handles are not known\r\n");
        return false;
    }
    std::array<uint32_t, kHandleSlots.size()> values = {};
    for (std::size_t i = 0; i < kHandleSlots.size(); ++i) {
        const uint32_t slot = kHandleSlots[i];
        const uint32_t value = Slot(block, slot);
        values[i] = value;
        if (std::count(values.begin(), values.begin() + i, value) != 0) {
            TRACE_DEBUG("Control block handle %u named twice\r\n", static_cast<unsigned>(value));
            return false;
        }
        if (!duplicatedHere && m_heldBefore->Holds(value)) {
            TRACE_DEBUG("Control block handle %u was this process's before it connected\r\n", static_cast<unsigned>(value));
            return false;
        }
        const HandleKind kind = slot == kDataMappingOffset ? HandleKind::Section : HandleKind::Event;
        if (!IsHandleOfKind(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)), kind)) {
            TRACE_DEBUG("Control block handle %u is not %s\r\n", static_cast<unsigned>(value),
                        kind == HandleKind::Section ? "a section" : "an event");
            return false;
        }
    }
    return true;
}
