/*
 * Lists which parameters each kind of object has and finds the entry for a given pair. An entry
 * either names a function from the context, queue or system answers, or has a null pointer in its
 * place. For the kinds built in object_tree.cpp, the null entries are the ids whose bytes sit in
 * the object's value map, so the table and the builders have to change together. The table is
 * constant and FindRule only reads it, so neither keeps state between calls.
 */
#include "service/model/parameter_rules.h"

#include "service/model/context_life.h"
#include "service/model/queue_answers.h"
#include "service/model/system_answers.h"

namespace qor::service::model {
namespace {

using enum ObjectKind;

// Each row gives the object kind, the parameter id, a flag and an answer function. The same id can
// stand under several kinds with different settings: EParameterIDPacketRate has the flag false for
// Tablet and Template but true for Context. Rows with the flag true have no function, and rows
// with a function have the flag false. A new parameter with a null function also needs its value
// stored by the matching builder: the Template rows mirror BuildDefaults, while the null Context
// rows are those same ids plus status, origin and extension data, which NewContextValues adds.
constexpr ParameterRule kRules[] = {
    {System, EParameterIDCount, false, TabletCount},
    {System, EParameterIDLastTabletUsed, false, LastTabletUsed},
    {Application, EParameterIDApplicationObject, false, ApplicationObject},

    {Root, EParameterIDName, false, nullptr},
    {Root, EParameterIDSpecVersion, false, nullptr},
    {Root, EParameterIDImplVersion, false, nullptr},
    {Root, EParameterIDCapabilities, false, nullptr},
    {Root, EParameterIDUser, false, ManagerUser},
    {Root, EParameterIDTAAIFManager, false, ManagerLife},
    {Root, EParameterIDTAAIDForIndex, false, CursorForIndex},
    {Root, EParameterIDSetSendWintabToMouse, true, nullptr},
    {Root, EParameterIDMouseDataOption, true, nullptr},
    {Manager, EParameterIDPlatformData, false, nullptr},

    {Tablet, EParameterIDName, false, nullptr},
    {Tablet, EParameterIDCapabilities, false, nullptr},
    {Tablet, EParameterIDPacketRate, false, nullptr},
    {Tablet, EParameterIDSupportedPacketData, false, nullptr},
    {Tablet, EParameterIDSupportedPacketMode, false, nullptr},
    {Tablet, EParameterIDCursorData, false, nullptr},
    {Tablet, EParameterIDOrientation, false, nullptr},
    {Tablet, EParameterIDNormalPressure, false, nullptr},
    {Tablet, EParameterIDTangentPressure, false, nullptr},
    {Tablet, EParameterIDFirmwareOEMCode, true, nullptr},
    {Tablet, EParameterIDTabletStatus, true, nullptr},
    {Tablet, EParameterIDLastTransducerUsed, false, nullptr},
    {Tablet, EParameterIDTabletSystemID, false, nullptr},
    {Tablet, EParameterIDPnPID, false, nullptr},

    {TabletManager, EParameterIDCount, false, ContextCount},
    {TabletManager, EParameterIDMaxItems, false, ContextLimit},
    {TabletManager, EParameterIDActiveContext, false, ContextLife},
    {TabletManager, EParameterIDStatusSubordinate, false, ContextOverlap},
    {TabletManager, EParameterIDDimensions, false, nullptr},
    {TabletManager, EParameterIDContextHandling, true, nullptr},

    {Template, EParameterIDName, false, nullptr},
    {Template, EParameterIDPacketRate, false, nullptr},
    {Template, EParameterIDButtonMask1, false, nullptr},
    {Template, EParameterIDButtonMask2, false, nullptr},
    {Template, EParameterIDInputOrigin, false, nullptr},
    {Template, EParameterIDInputExtent, false, nullptr},
    {Template, EParameterIDOutputOrigin, false, nullptr},
    {Template, EParameterIDOutputExtent, false, nullptr},
    {Template, EParameterIDSensitivity, false, nullptr},
    {Template, EParameterIDSystemSensitivity, false, nullptr},
    {Template, EParameterIDSystemOrigin, false, nullptr},
    {Template, EParameterIDSystemExtent, false, nullptr},
    {Template, EParameterIDPlatformData, false, nullptr},
    {Template, EParameterIDMoveMask, false, nullptr},
    {Template, EParameterIDPacketData, false, nullptr},
    {Template, EParameterIDPacketMode, false, nullptr},
    {Template, EParameterIDMappingOptions, false, nullptr},
    {Template, EParameterIDLocks, false, nullptr},
    {Template, EParameterIDSystemMode, false, nullptr},

    {Transducer, EParameterIDName, false, nullptr},
    {Transducer, EParameterIDCursorType, false, nullptr},
    {Transducer, EParameterIDPhysicalID, false, nullptr},
    {Transducer, EParameterIDSupportedPacketData, false, nullptr},
    {Transducer, EParameterIDButtonBits, false, nullptr},
    {Transducer, EParameterIDButtons, false, nullptr},
    {Transducer, EParameterIDNormalPressureButton, false, nullptr},
    {Transducer, EParameterIDTangentPressureButton, false, nullptr},

    {Control, EParameterIDName, false, nullptr},
    {Control, EParameterIDFunction, true, nullptr},
    {Control, EParameterIDLowerThreshold, true, nullptr},
    {Control, EParameterIDUpperThreshold, true, nullptr},
    {Control, EParameterIDPressCurveWintab, true, nullptr},

    {Context, EParameterIDName, true, nullptr},
    {Context, EParameterIDPacketRate, true, nullptr},
    {Context, EParameterIDStatus, true, nullptr},
    {Context, EParameterIDButtonMask1, true, nullptr},
    {Context, EParameterIDButtonMask2, true, nullptr},
    {Context, EParameterIDInputOrigin, true, nullptr},
    {Context, EParameterIDInputExtent, true, nullptr},
    {Context, EParameterIDOutputOrigin, true, nullptr},
    {Context, EParameterIDOutputExtent, true, nullptr},
    {Context, EParameterIDSensitivity, true, nullptr},
    {Context, EParameterIDSystemSensitivity, true, nullptr},
    {Context, EParameterIDSystemOrigin, true, nullptr},
    {Context, EParameterIDSystemExtent, true, nullptr},
    {Context, EParameterIDPlatformData, true, nullptr},
    {Context, EParameterIDMoveMask, true, nullptr},
    {Context, EParameterIDPacketData, true, nullptr},
    {Context, EParameterIDPacketMode, true, nullptr},
    {Context, EParameterIDMappingOptions, true, nullptr},
    {Context, EParameterIDLocks, true, nullptr},
    {Context, EParameterIDSystemMode, true, nullptr},
    {Context, EParameterIDOrigin, true, nullptr},
    {Context, EParameterIDExtensionData, true, nullptr},
    {Context, EParameterIDSystemContext, false, SystemContextOf},
    {Context, EParameterIDContextHandle, false, ContextHandleOf},
    {Context, EParameterIDExtensionProperty, false, ExtensionProperty},

    {ActiveContext, EParameterIDRange, false, QueueSize},
    {ActiveContext, EParameterIDMinMax, false, QueueBounds},
    {ActiveContext, EParameterIDQueue, false, QueuePackets},
};

}  // namespace

// Both kind and id have to match, since an id alone is ambiguous: EParameterIDName has rows for
// Root, Tablet, Template, Transducer, Control and Context. The result points into the constant
// table, so it stays valid for the whole run and the caller has nothing to free.
const ParameterRule* FindRule(ObjectKind kind, std::int32_t parameter)
{
    // A plain scan from the top, so the order of rows does not matter as long as each pair appears
    // once; of two rows with the same pair, the later would never be reached. Context and
    // ActiveContext are separate kinds here: EParameterIDRange is found under ActiveContext, with
    // QueueSize, but not under Context.
    for (const ParameterRule& rule : kRules) {
        if (rule.kind == kind && rule.parameter == parameter)
            return &rule;
    }
    // The kind has no such parameter, as with EParameterIDPnPID asked of Root. Callers have to
    // test for null before they read the rule, and a null result is not the same as a rule whose
    // function is null.
    return nullptr;
}

}  // namespace qor::service::model
