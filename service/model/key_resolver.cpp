/*
 * Resolve walks a key chain from ObjectKind::Top, and for each key but the last it looks up a row
 * of kSteps by the kind reached so far and the key's identifier. The row's select function checks
 * the addressing mode and value and stores what it found in the shared Target. Later steps rely on
 * pointers that earlier ones stored, and the table's order of kinds guarantees they are there. The
 * lookups by ID, position and handle serve both these steps and outside callers.
 */
#include "service/model/key_resolver.h"

#include "service/service_status.h"

namespace qor::service::model {
namespace {

constexpr std::uint32_t kAllTablets = 0xFFFFFFFF;

// By value means the system ID and by position the index in the tree, so the same number can name
// different tablets in the two modes.
bool SelectTablet(ObjectTree& tree, Target& target, const Key& key)
{
    target.tablet = key.mode == kAddressByValue      ? TabletById(tree, key.value)
                    : key.mode == kAddressByPosition ? TabletAt(tree, key.value)
                                                     : nullptr;
    return target.tablet != nullptr;
}

// A slot 0 to 5; a cursor number of the same tablet (system ID × 6 + slot) names its slot too,
// as the system-button report passes one.
bool SelectTransducer(ObjectTree&, Target& target, const Key& key)
{
    if (key.mode != kAddressBySlot)
        return false;
    // On the tablet with system ID 2, values 1 and 13 both give slot 1, since 13 / 6 is 2 and 13 %
    // 6 is 1. A cursor number of another tablet becomes kSlotsPerTablet, which the next test
    // refuses.
    const std::uint32_t slot = key.value < kSlotsPerTablet ? key.value
                               : key.value / kSlotsPerTablet == target.tablet->systemId
                                   ? key.value % kSlotsPerTablet
                                   : kSlotsPerTablet;
    // The range test must come first, because kSlotsPerTablet is one past the end of the array.
    if (slot >= kSlotsPerTablet || !target.tablet->slots[slot])
        return false;
    target.transducer = &*target.tablet->slots[slot];
    return true;
}

// Controls are numbered from 1.
bool SelectControl(ObjectTree&, Target& target, const Key& key)
{
    std::vector<ControlObject>& controls = target.transducer->controls;
    // Zero is refused before the subtraction below could wrap; a value equal to the size is valid
    // and names the last control.
    if (key.mode != kAddressByValue || key.value == 0 || key.value > controls.size())
        return false;
    target.control = &controls[key.value - 1];
    return true;
}

bool SelectManager(ObjectTree& tree, Target& target, const Key& key)
{
    // The range is tested before narrowing, or 0x10001 would be cut to 1 and name manager 1.
    if (key.mode != kAddressByValue || key.value > UINT16_MAX || !tree.managers.contains(static_cast<std::uint16_t>(key.value)))
        return false;
    target.manager = static_cast<std::uint16_t>(key.value);
    return true;
}

// By position in the overlap order (mode 0), or by handle (mode 1).
bool SelectContext(ObjectTree&, Target& target, const Key& key)
{
    std::vector<ContextObject>& contexts = target.tablet->contexts;
    // Any other mode leaves the context null and so is refused.
    if (key.mode == kAddressByValue)
        target.context = key.value < contexts.size() ? &contexts[key.value] : nullptr;
    else if (key.mode == kAddressByHandle)
        target.context = ContextByHandle(*target.tablet, key.value);
    return target.context != nullptr;
}

// This step starts at the root, where no tablet is chosen yet, so it fills in the tablet along
// with the context.
bool SelectActiveContext(ObjectTree& tree, Target& target, const Key& key)
{
    if (key.mode != kAddressByHandle)
        return false;
    const auto [tablet, context] = ActiveContext(tree, key.value);
    target.tablet = tablet;
    target.context = context;
    return context != nullptr;
}

// The single object of its kind: value 0.
bool SelectSingle(ObjectTree&, Target&, const Key& key) { return key.mode == kAddressByValue && key.value == 0; }

struct Step {
    ObjectKind from;
    std::int32_t object;
    ObjectKind to;
    bool (*select)(ObjectTree&, Target&, const Key&);
};

// Each pair of from and object should occur once, because Resolve keeps the last row that matches.
constexpr Step kSteps[] = {
    {ObjectKind::Top, EObjectIDSystem, ObjectKind::System, SelectSingle},
    {ObjectKind::Top, EObjectIDTAA, ObjectKind::Root, SelectSingle},
    {ObjectKind::Top, EObjectIDTablet, ObjectKind::Tablet, SelectTablet},
    {ObjectKind::System, EObjectIDApplication, ObjectKind::Application, SelectSingle},
    {ObjectKind::Root, EObjectIDTAAIFManager, ObjectKind::Manager, SelectManager},
    {ObjectKind::Root, EObjectIDActiveContext, ObjectKind::ActiveContext, SelectActiveContext},
    {ObjectKind::Tablet, EObjectIDTabletMgr, ObjectKind::TabletManager, SelectSingle},
    {ObjectKind::Tablet, EObjectIDTemplate, ObjectKind::Template, SelectSingle},
    {ObjectKind::Tablet, EObjectIDTransducer, ObjectKind::Transducer, SelectTransducer},
    {ObjectKind::Transducer, EObjectIDControl, ObjectKind::Control, SelectControl},
    {ObjectKind::TabletManager, EObjectIDContext, ObjectKind::Context, SelectContext},
};

// The library asks the interface's context count of tablet 0 whatever the set-up; every tablet
// has the same limit, so the first one answers it when no tablet has system ID 0.
bool AsksContextLimitOfTabletZero(const KeyChain& chain)
{
    return chain.size() == 3 && chain[0].identifier == EObjectIDTablet && chain[0].mode == kAddressByValue &&
           chain[0].value == 0 && chain[1].identifier == EObjectIDTabletMgr && chain[1].mode == kAddressByValue &&
           chain[1].value == 0 && chain[2].identifier == EParameterIDMaxItems;
}

}  // namespace

ContextObject* ContextByHandle(TabletObject& tablet, std::uint32_t handle)
{
    // Bits 11 to 15 hold the tablet field and bits 0 to 10 the context field. Handle 0x0801 is
    // context number 0 on system ID 0, while 0x0001 is number 0 on whichever tablet is asked.
    const std::uint32_t tabletField = (handle >> 11) & 0x1F;
    if (handle > UINT16_MAX || (tabletField != 0 && tabletField != tablet.systemId + 1u))
        return nullptr;
    for (ContextObject& context : tablet.contexts) {
        // A context field of 0 matches nothing, as number + 1 is at least 1.
        if ((handle & 0x7FF) == context.number + 1u)
            return &context;
    }
    return nullptr;
}

TabletObject* TabletById(ObjectTree& tree, std::uint32_t value)
{
    for (TabletObject& tablet : tree.tablets) {
        if (tablet.systemId == value)
            return &tablet;
    }
    return value == kAllTablets ? TabletAt(tree, 0) : nullptr;
}

std::pair<TabletObject*, ContextObject*> ActiveContext(ObjectTree& tree, std::uint32_t handle)
{
    for (TabletObject& tablet : tree.tablets) {
        if (ContextObject* context = ContextByHandle(tablet, handle))
            return {&tablet, context};
    }
    return {nullptr, nullptr};
}

TabletObject* TabletAt(ObjectTree& tree, std::uint32_t position)
{
    return position < tree.tablets.size() ? &tree.tablets[position] : nullptr;
}

// The pointers in the result lead into the tree's own vectors, so use them before tablets or
// contexts are added, removed or reordered.
std::variant<Target, std::uint16_t> Resolve(ObjectTree& tree, const KeyChain& chain)
{
    Target target;
    if (AsksContextLimitOfTabletZero(chain) && TabletById(tree, 0) == nullptr) {
        target = {ObjectKind::TabletManager, TabletAt(tree, 0)};
        return target.tablet != nullptr ? std::variant<Target, std::uint16_t>(target) : kStatusUnknownParameter;
    }
    // Writing i + 1 keeps an empty chain from wrapping the bound; a chain of one key yields the
    // Top target.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const Step* step = nullptr;
        for (const Step& candidate : kSteps) {
            if (candidate.from == target.kind && candidate.object == chain[i].identifier)
                step = &candidate;
        }
        if (step == nullptr || !step->select(tree, target, chain[i]))
            return kStatusUnknownParameter;
        // Pointers from earlier steps stay set, so a Control target still carries its transducer
        // and tablet.
        target.kind = step->to;
    }
    return target;
}

}  // namespace qor::service::model
