// The items of the context templates by index. The two default categories (device −1) read the
// first tablet's template; only CTX_DEVICE reports them as all tablets.
#include <iterator>

#include "access/service_data.h"
#include "context_record/context_template_handlers.h"
#include "context_record/default_context.h"
#include "include/wintab.h"

namespace {

constexpr std::int32_t kAllDevices = -1;

using TemplateItem = UINT (*)(std::int32_t device, int flavour, LPVOID output, int wide);

template <UINT (*Field)(std::int32_t, int, LPVOID)>
constexpr TemplateItem kField = [](std::int32_t device, int flavour, LPVOID output, int) {
    return Field(device, flavour, output);
};

template <UINT (*Field)(std::int32_t, int, int, LPVOID), int Dimension>
constexpr TemplateItem kCoordinate = [](std::int32_t device, int flavour, LPVOID output, int) {
    return Field(device, flavour, Dimension, output);
};

constexpr TemplateItem kTemplateItems[] = {
    WTInfoCtxName,
    kField<WTInfoCtxOptions>,
    kField<WTInfoCtxStatus>,
    kField<WTInfoCtxLocks>,
    kField<WTInfoCtxMsgBase>,
    kField<WTInfoCtxDevice>,
    kField<WTInfoCtxPktRate>,
    kField<WTInfoCtxPktData>,
    kField<WTInfoCtxPktMode>,
    kField<WTInfoCtxMoveMask>,
    kField<WTInfoCtxBtnDnMask>,
    kField<WTInfoCtxBtnUpMask>,
    kCoordinate<WTInfoCtxInOrg, 0>,
    kCoordinate<WTInfoCtxInOrg, 1>,
    kCoordinate<WTInfoCtxInOrg, 2>,
    kCoordinate<WTInfoCtxInExt, 0>,
    kCoordinate<WTInfoCtxInExt, 1>,
    kCoordinate<WTInfoCtxInExt, 2>,
    kCoordinate<WTInfoCtxOutOrg, 0>,
    kCoordinate<WTInfoCtxOutOrg, 1>,
    kCoordinate<WTInfoCtxOutOrg, 2>,
    kCoordinate<WTInfoCtxOutExt, 0>,
    kCoordinate<WTInfoCtxOutExt, 1>,
    kCoordinate<WTInfoCtxOutExt, 2>,
    kCoordinate<WTInfoCtxSens, 0>,
    kCoordinate<WTInfoCtxSens, 1>,
    kCoordinate<WTInfoCtxSens, 2>,
    kField<WTInfoCtxSysMode>,
    kCoordinate<WTInfoCtxSysOrg, 0>,
    kCoordinate<WTInfoCtxSysOrg, 1>,
    kCoordinate<WTInfoCtxSysExt, 0>,
    kCoordinate<WTInfoCtxSysExt, 1>,
    kCoordinate<WTInfoCtxSysSens, 0>,
    kCoordinate<WTInfoCtxSysSens, 1>,
};
static_assert(std::size(kTemplateItems) == CTX_SYSSENSY);

}  // namespace

UINT WTDefaultContext(std::int32_t device, int flavour, UINT nIndex, LPVOID lpOutput, int wide)
{
    if (nIndex < CTX_NAME || nIndex > CTX_SYSSENSY)
        return 0;
    // A size query asks nothing, so the first tablet is looked up only for an item to be written.
    if (device == kAllDevices && nIndex != CTX_DEVICE && lpOutput != nullptr)
        device = GetTabletSystemID(0);
    return kTemplateItems[nIndex - 1](device, flavour, lpOutput, wide);
}
