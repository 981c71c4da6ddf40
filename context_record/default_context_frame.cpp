// The frame of the context templates (WTI_DEFCONTEXT, WTI_DEFSYSCTX, WTI_DDCTXS, WTI_DSCTXS): a
// whole record is a LOGCONTEXTA or LOGCONTEXTW, whose name always fills its lcName field.
#include "context_record/default_context.h"
#include "diag/trace.h"
#include "include/wintab.h"

namespace {

constexpr UINT NameFieldSize(int wide) { return wide ? LCNAMELEN * sizeof(WCHAR) : LCNAMELEN; }

}  // namespace

UINT GetWTDefaultContext(std::int32_t device, int flavour, UINT nIndex, LPVOID lpOutput, int wide)
{
    if (nIndex != 0)
        return WTDefaultContext(device, flavour, nIndex, lpOutput, wide);
    // A name that cannot be given stops the record: the fields after it would not be where the
    // record has them.
    if (WTDefaultContext(device, flavour, CTX_NAME, lpOutput, wide) == 0) {
        TRACE_DEBUG("GetWTDefaultContext - WTDefaultContext failed\r\n");
        return 0;
    }
    UINT total = NameFieldSize(wide);
    for (UINT index = CTX_OPTIONS; index <= CTX_SYSSENSY; ++index)
        total += WTDefaultContext(device, flavour, index,
                                  lpOutput != nullptr ? static_cast<BYTE*>(lpOutput) + total : nullptr, wide);
    return total;
}
