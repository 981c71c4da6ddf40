/*
 * Construction traces the semaphore's tag and address while debug tracing is on.
 */
#include "diag/orv_semaphore.h"

#include "diag/trace.h"

COrvSemaphore::COrvSemaphore(int tag) : m_self(this)
{
    TRACE_DEBUG("NewSemaphore: %d [%p]\r\n", tag, static_cast<void*>(m_self));
}
