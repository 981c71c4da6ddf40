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
    HANDLE release()
    {
        const HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    HANDLE m_handle;
};

// Between two looks at a block another client has claimed, in the moment before the service
// takes the gate to serve it; once it holds the gate, waiting for the gate is the wait.
constexpr DWORD kClaimPause = 1;
// The longest a client waits for its ready signal while the service holds the gate: its
// handshake takes milliseconds, so this only ends the wait on a service that hangs mid-way.
constexpr ULONGLONG kMostReadyWait = 5000;

bool Acquired(DWORD waited) { return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED; }

}  // namespace

CSharedMemoryClient::~CSharedMemoryClient()
{
    WithdrawClaim();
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

int CSharedMemoryClient::ClaimControlBlock(DWORD timeout)
{
    CStaleClaims stale(m_turn.Take(timeout));
    // The gate gets the whole timeout, whatever the turn took.
    const int result = ClaimUnderTheGate(timeout, GetTickCount64(), stale);
    if (result != kGateAcquired)
        m_turn.Give();
    return result;
}

int CSharedMemoryClient::ClaimUnderTheGate(DWORD timeout, ULONGLONG start, CStaleClaims& stale)
{
    for (;;) {
        // Opened for each pass only: a client that kept the name open would keep a new service
        // from taking it after the old one ended.
        const char* name = ObjectName(NamedObject::Mutex);
        OwnedHandle gate(OpenMutexA(SYNCHRONIZE, FALSE, name));
        if (!gate.get()) {
            TRACE_DEBUG("Could not open Mutex %s\r\n", name);
            return kGateMissing;
        }
        if (!m_sharedBlock && !OpenControlBlock())
            return kGateNoBlock;
        const ULONGLONG elapsed = GetTickCount64() - start;
        if (timeout != INFINITE && elapsed >= timeout)
            return kGateNotInTime;
        DWORD waited = WaitForSingleObject(gate.get(), 0);
        if (waited == WAIT_TIMEOUT) {
            stale.Forget();
            waited = WaitForSingleObject(gate.get(), timeout == INFINITE ? INFINITE : static_cast<DWORD>(timeout - elapsed));
        }
        // A gate left abandoned by a client that died in it guards nothing a claim does not check.
        if (!Acquired(waited))
            return kGateNotInTime;
        const bool claimed = TryClaim(stale);
        ReleaseMutex(gate.get());
        if (claimed)
            return kGateAcquired;
        Sleep(kClaimPause);
    }
}

bool CSharedMemoryClient::TryClaim(CStaleClaims& stale)
{
    const uint32_t own = GetCurrentProcessId();
    if (PutClaim(m_sharedBlock, 0, own)) {
        m_claimed = true;
        return true;
    }
    const uint32_t holder = ClaimHolder(m_sharedBlock);
    if (holder == 0 || !stale.IsStale(holder) || !PutClaim(m_sharedBlock, holder, own))
        return false;
    TRACE_DEBUG("Connect claim of process %lu taken over\r\n", static_cast<unsigned long>(holder));
    ClearAnswer(m_sharedBlock);
    m_claimed = true;
    return true;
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
    m_heldListedAgain = false;
    if (!m_heldBefore)
        TRACE_DEBUG("Could not list the handles of this process\r\n");
    // Listing may take long on a busy system: a claim held that long may have been taken over.
    if (!m_claimed || ClaimHolder(m_sharedBlock) != GetCurrentProcessId()) {
        TRACE_DEBUG("Connect claim lost before the request\r\n");
        m_claimed = false;
        return false;
    }
    SetEvent(m_requestEvent);
    return true;
}

int CSharedMemoryClient::WaitForReady(DWORD slice)
{
    const char* name = ObjectName(NamedObject::ReadyEvent);
    OwnedHandle event(OpenEventA(SYNCHRONIZE, FALSE, name));
    if (!event.get()) {
        TRACE_DEBUG("Could not open ready event %s\r\n", name);
        return kGateMissing;
    }
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (WaitForSingleObject(event.get(), slice) == WAIT_OBJECT_0)
            return kGateAcquired;
        const ULONGLONG waited = GetTickCount64() - start;
        const Handshake seen = LookAtHandshake(waited >= kClaimPatienceMs);
        if ((seen == Handshake::Serving && waited < kMostReadyWait) ||
            (seen == Handshake::NotBegun && waited < kClaimPatienceMs))
            continue;
        return kGateNotInTime;
    }
}

CSharedMemoryClient::Handshake CSharedMemoryClient::LookAtHandshake(bool giveUp)
{
    // The service holds the gate from reading the claim until the block is empty again: while it
    // does, it works on this client's claim (or another client passes the gate for a moment).
    // Without a gate there is no service to wait for.
    OwnedHandle gate(OpenMutexA(SYNCHRONIZE, FALSE, ObjectName(NamedObject::Mutex)));
    if (!gate.get()) {
        m_claimed = false;
        return Handshake::Over;
    }
    if (!Acquired(WaitForSingleObject(gate.get(), 0)))
        return Handshake::Serving;
    Handshake seen = Handshake::Over;
    if (m_claimed && ClaimHolder(m_sharedBlock) == GetCurrentProcessId()) {
        seen = Handshake::NotBegun;
        if (giveUp) {
            ReleaseClaim(m_sharedBlock);
            m_claimed = false;
        }
    } else {
        // The service refused the claim, or gave up on it, and emptied the block.
        m_claimed = false;
    }
    ReleaseMutex(gate.get());
    return seen;
}

void CSharedMemoryClient::WithdrawClaim()
{
    // Only under the gate, and only a claim no handshake is working on: a service that holds
    // the gate empties the block itself when this client does not take its answer.
    if (m_claimed && m_sharedBlock)
        LookAtHandshake(true);
    m_claimed = false;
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
    const bool duplicatedHere = serviceId != ownId;
    OwnedHandle service(duplicatedHere ? OpenProcess(PROCESS_DUP_HANDLE | SYNCHRONIZE, FALSE, serviceId) : nullptr);
    if (duplicatedHere) {
        SetField32(local, kProcessIdOffset, ownId);
        SetSlot(local, kConnectionOffset, Field32(shared, kConnectionOffset));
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
    // Leave the shared block empty for the next client; our handles stay open.
    ReleaseClaim(m_sharedBlock);
    m_claimed = false;
    m_turn.Give();
    CloseRequestEvent();
    if (IsComplete(local) && AreTheServicesHandles(local, duplicatedHere)) {
        m_block = local;
        m_duplicatedHere = duplicatedHere;
        // A killed service says nothing: its process ends, or no one but this process holds the
        // event it waited on for requests any more.
        if (duplicatedHere)
            m_serviceWatch.WatchProcess(service.release());
        else
            m_serviceWatch.WatchHolders(Handle(kRequestWrittenOffset));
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

// A value listed before the signal is looked at once more, by a second listing, before it counts
// as this process's: another thread may have closed the handle listed then, and the service's
// duplicate taken its value.
bool CSharedMemoryClient::HeldBefore(uint32_t value)
{
    if (!m_heldBefore || !m_heldBefore->Holds(value))
        return false;
    if (!m_heldListedAgain) {
        m_heldListedAgain = true;
        if (const std::optional<CHeldHandles> now = CHeldHandles::List())
            if (std::optional<CHeldHandles> still = m_heldBefore->StillHeldIn(*now))
                m_heldBefore = std::move(still);
    }
    return m_heldBefore->Holds(value);
}

void CSharedMemoryClient::CloseHandedOver(const ControlBlock& block)
{
    if (!m_heldBefore)
        return;
    std::array<uint32_t, kHandleSlots.size()> closed = {};
    for (std::size_t i = 0; i < kHandleSlots.size(); ++i) {
        const uint32_t slot = kHandleSlots[i];
        const uint32_t value = Slot(block, slot);
        const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
        const HandleKind kind = slot == kDataMappingOffset ? HandleKind::Section : HandleKind::Event;
        if (value == 0 || HeldBefore(value) || std::count(closed.begin(), closed.end(), value) != 0 ||
            !IsHandleOfKind(handle, kind))
            continue;
        CloseHandle(handle);
        closed[i] = value;
    }
}

bool CSharedMemoryClient::AreTheServicesHandles(const ControlBlock& block, bool duplicatedHere)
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
        if (!duplicatedHere && HeldBefore(value)) {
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
