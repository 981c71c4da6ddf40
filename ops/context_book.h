// The contexts this process opened, as the application knows them, so that they outlive the
// service they were opened on. The application keeps the handle its open gave; the book maps it
// to the handle of the context's copy on the service now running, and back, in every call,
// message and packet. When the channel is rebuilt after the service ended (on the next call, or
// by the relay side's watch), each context is opened again on the new service in its old overlap
// order, with the record as last set, its queue size, enabled state and owner window. A context
// the new service refuses is closed and its owner told (WT_CTXCLOSE); owners are told when the
// tablets a reopen finds differ from those the context's last open found (WT_INFOCHANGE): how
// many are switched on, or the system ID at a tablet index the open looked at.
#pragma once

#include <cstdint>

#include "include/wintab.h"
#include "ops/operations.h"

// Takes a context just opened on the service (null passes through), with what its open saw of
// the tablets: the handle the application is given, the service's own unless another context of
// this process already goes by it.
HCTX EnterContext(HCTX opened, HWND owner, const LOGCONTEXTA& record, BOOL enabled, const TabletsSeen& seen);
void LeaveContext(HCTX application);

// What the application changed, so that a reopen repeats it.
void NoteContextSet(HCTX application, const LOGCONTEXTA& record);
void NoteContextEnabled(HCTX application, BOOL enabled);
void NoteContextOverlap(HCTX application, BOOL toTop);
void NoteContextQueueSize(HCTX application, int packets);

// The service's handle for an application's, after bringing the book over to the channel now in
// place. A handle the book does not hold (a default context, another process's) passes unchanged.
HCTX ServiceContext(HCTX application);
// The application's handle for a service's handle on the channel in place; others unchanged.
HCTX ApplicationContext(HCTX service);
// Each packet's pkContext (the first item, as wide as an HCTX) as the application knows it.
void ApplicationPacketContexts(std::uint8_t* packets, std::uint32_t count, std::uint32_t packetSize);

// Reopens on the channel in place whatever lives on an older one, connecting first when there
// is no channel; true once every context lives on the channel in place.
bool BringContextsOver();
