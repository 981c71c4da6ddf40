#include "service/named_objects.h"

namespace qor::service {
namespace {

using channel::NamedObject;
using channel::ObjectName;

UniqueHandle Made(HANDLE handle, StartResult& result)
{
    UniqueHandle owned(handle);
    if (!owned)
        result = StartResult::Failed;
    return owned;
}

}  // namespace

std::unique_ptr<NamedObjects> NamedObjects::Create(StartResult& result)
{
    result = StartResult::Started;
    std::unique_ptr<NamedObjects> objects(new NamedObjects);
    // The mutex is the service's own: only a running service holds it. The other three may
    // outlive a service in a client that still has them open; they are taken over and reset.
    objects->m_mutex = Made(CreateMutexA(nullptr, FALSE, ObjectName(NamedObject::Mutex)), result);
    if (!objects->m_mutex)
        return nullptr;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        result = StartResult::AlreadyRunning;
        return nullptr;
    }
    objects->m_blockMapping = Made(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                       channel::kControlBlockSize,
                                                       ObjectName(NamedObject::ControlBlock)),
                                    result);
    if (!objects->m_blockMapping)
        return nullptr;
    objects->m_blockView = MappedView(objects->m_blockMapping.Get(), channel::kControlBlockSize);
    if (!objects->m_blockView) {
        result = StartResult::Failed;
        return nullptr;
    }
    channel::MakeEmpty(objects->Block());
    objects->m_ready = Made(CreateEventA(nullptr, FALSE, FALSE, ObjectName(NamedObject::ReadyEvent)), result);
    if (!objects->m_ready)
        return nullptr;
    objects->m_request = Made(CreateEventA(nullptr, FALSE, FALSE, ObjectName(NamedObject::RequestEvent)), result);
    if (!objects->m_request)
        return nullptr;
    ResetEvent(objects->m_ready.Get());
    ResetEvent(objects->m_request.Get());
    return objects;
}

}  // namespace qor::service
