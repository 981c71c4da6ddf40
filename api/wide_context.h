// The wide-record exports hand their operations an ANSI copy of the caller's LOGCONTEXTW and
// copy the answer back only when the operation succeeded.
#pragma once

#include "include/wintab.h"

namespace qor {

LOGCONTEXTA NarrowLogContext(const LOGCONTEXTW& wide);
void WidenLogContextInto(const LOGCONTEXTA& narrow, LOGCONTEXTW& wide);

// Runs operation(LPLOGCONTEXTA) on the converted record; a null record stays null.
template <typename Result, typename Operation>
Result WithNarrowLogContext(LPLOGCONTEXTW wide, Operation&& operation)
{
    if (!wide)
        return operation(static_cast<LPLOGCONTEXTA>(nullptr));
    LOGCONTEXTA narrow = NarrowLogContext(*wide);
    const Result result = operation(&narrow);
    if (result)
        WidenLogContextInto(narrow, *wide);
    return result;
}

}  // namespace qor
