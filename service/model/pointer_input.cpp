#include "service/model/pointer_input.h"

#include <string_view>

#include "include/wintab.h"
#include "link/vocabulary.h"
#include "service/model/context_mapping.h"
#include "service/model/context_messages.h"
#include "service/model/value_bytes.h"

namespace qor::service::model {
namespace {

constexpr std::uint32_t kSystemOption = CXO_SYSTEM;

bool RootSwitch(const ObjectTree& tree, std::int32_t parameter)
{
    const auto found = tree.root.find(parameter);
    return found != tree.root.end() && !found->second.empty() && found->second[0] != 0;
}

bool IsDigitizing(const ContextObject& context) { return (StoredNumber(context, EParameterIDMappingOptions) & kSystemOption) == 0; }

struct FunctionButton {
    std::uint32_t function;
    std::uint32_t button;
};
// The controls' function codes that click, and the mouse button each presses; a double-click
// function presses its button as a click does.
constexpr FunctionButton kFunctionButtons[] = {
    {1, kLeftButton},   {4, kLeftButton},   {7, kLeftButton},   {25, kLeftButton},  {26, kLeftButton},
    {3, kRightButton},  {6, kRightButton},  {22, kRightButton}, {27, kRightButton}, {28, kRightButton},
    {2, kMiddleButton}, {5, kMiddleButton}, {21, kMiddleButton},
};

std::uint32_t ButtonOfFunction(std::uint32_t function)
{
    for (const FunctionButton& entry : kFunctionButtons) {
        if (entry.function == function)
            return entry.button;
    }
    return 0;
}

bool IsNamedEraser(const ControlObject& control)
{
    constexpr std::string_view kEraser = "eraser";
    const Bytes& name = control.values.at(EParameterIDName);
    for (std::size_t i = 0; i < kEraser.size(); ++i) {
        const char c = static_cast<char>(name.at(i));
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != kEraser[i])
            return false;
    }
    return name.at(kEraser.size()) == 0;
}

// The control behind button n of the transducer in `slot`, as the cursor's button map numbers
// them: a puck's in order; a pen tip's in order but for a last one named "Eraser", which is the
// eraser's one button. Null for none.
const ControlObject* ControlOfButton(const TransducerObject& transducer, std::size_t slot, std::uint32_t n)
{
    const std::vector<ControlObject>& controls = transducer.controls;
    const bool lastIsEraser = !controls.empty() && IsNamedEraser(controls.back());
    switch (slot % 3) {
    case 0:
        return n < controls.size() ? &controls[n] : nullptr;
    case 1:
        return n + (lastIsEraser ? 1u : 0u) < controls.size() ? &controls[n] : nullptr;
    default:
        return n == 0 && lastIsEraser ? &controls.back() : nullptr;
    }
}

std::uint32_t MouseButtonsOf(const TabletObject& tablet, const PenSample& sample)
{
    const TransducerObject& transducer = *tablet.slots[sample.slot];
    std::uint32_t mouse = 0;
    for (std::uint32_t n = 0; n < 32; ++n) {
        if ((sample.buttons & (1u << n)) == 0)
            continue;
        const ControlObject* control = ControlOfButton(transducer, sample.slot, n);
        const bool isTip = n == 0 && sample.slot % 3 != 0;
        if (control != nullptr)
            mouse |= ButtonOfFunction(NumberAt(control->values.at(EParameterIDFunction), 0));
        else if (isTip)
            mouse |= kLeftButton;
    }
    return mouse;
}

}  // namespace

std::array<std::int32_t, 2> PointerPosition(const TabletObject& tablet, std::int32_t x, std::int32_t y)
{
    // As a system context with lcOutExtY = −height maps: its output counts rows down the screen.
    ContextArea area = AreaOf(tablet.defaults);
    const ContextArea system = AreaOf({{EParameterIDOutputOrigin, tablet.defaults.at(EParameterIDSystemOrigin)},
                                       {EParameterIDOutputExtent, tablet.defaults.at(EParameterIDSystemExtent)}});
    area.outOrigin = system.outOrigin;
    area.outExtent = {system.outExtent[0], -system.outExtent[1], 0};
    const auto [screenX, screenY, z] = MapPosition(area, x, y, 0);
    return {screenX, screenY};
}

void DrivePointer(ObjectTree& tree, const TabletObject& tablet, const PenSample& sample, const ContextObject* receiver)
{
    PointerState& pointer = tree.pointer;
    const bool keptByContext =
        RootSwitch(tree, EParameterIDMouseDataOption) && receiver != nullptr && IsDigitizing(*receiver);
    const bool drives = RootSwitch(tree, EParameterIDSetSendWintabToMouse) && sample.inProximity && !keptByContext;
    if (!drives) {
        if (pointer.held != 0 && pointer.at)
            tree.pointerOutbox.push_back({(*pointer.at)[0], (*pointer.at)[1], 0, pointer.held});
        pointer.held = 0;
        return;
    }
    const std::array<std::int32_t, 2> at = PointerPosition(tablet, sample.x, sample.y);
    const std::uint32_t wanted = MouseButtonsOf(tablet, sample);
    const PointerAction action{at[0], at[1], wanted & ~pointer.held, pointer.held & ~wanted};
    if (pointer.at == at && action.pressed == 0 && action.released == 0)
        return;
    pointer.at = at;
    pointer.held = wanted;
    tree.pointerOutbox.push_back(action);
}

}  // namespace qor::service::model
