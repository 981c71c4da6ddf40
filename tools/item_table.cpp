#include "tools/item_table.h"

#include "include/wintab.h"

namespace qor::report {
namespace {

using enum Kind;

// The versions are of kind Mask although they are not sets of flags: Wintab packs the major number
// into the high byte and the minor into the low one, so 1.4 is 0x0104, which as a decimal number
// would be 260.
constexpr ItemSpec kInterface[] = {
    {IFC_WINTABID, "wintab_id", Text},       {IFC_SPECVERSION, "spec_version", Mask},
    {IFC_IMPLVERSION, "impl_version", Mask}, {IFC_NDEVICES, "devices", Number},
    {IFC_NCURSORS, "cursors", Number},       {IFC_NCONTEXTS, "contexts", Number},
    {IFC_CTXOPTIONS, "context_options", Mask}, {IFC_CTXSAVESIZE, "context_save_size", Number},
    {IFC_NEXTENSIONS, "extensions", Number}, {IFC_NMANAGERS, "managers", Number},
};

constexpr ItemSpec kStatus[] = {
    {STA_CONTEXTS, "contexts", Number},   {STA_SYSCTXS, "system_contexts", Number},
    {STA_PKTRATE, "packet_rate", Number}, {STA_PKTDATA, "packet_data", Mask},
    {STA_MANAGERS, "managers", Number},   {STA_SYSTEM, "system", Number},
    {STA_BUTTONUSE, "button_use", Mask},  {STA_SYSBTNUSE, "system_button_use", Mask},
};

constexpr ItemSpec kContext[] = {
    {CTX_NAME, "name", Text},           {CTX_OPTIONS, "options", Mask},        {CTX_STATUS, "status", Mask},
    {CTX_LOCKS, "locks", Mask},         {CTX_MSGBASE, "message_base", Mask},   {CTX_DEVICE, "device", Device},
    {CTX_PKTRATE, "packet_rate", Number}, {CTX_PKTDATA, "packet_data", Mask},  {CTX_PKTMODE, "packet_mode", Mask},
    {CTX_MOVEMASK, "move_mask", Mask},  {CTX_BTNDNMASK, "button_down_mask", Mask},
    {CTX_BTNUPMASK, "button_up_mask", Mask},
    {CTX_INORGX, "in_origin_x", Signed}, {CTX_INORGY, "in_origin_y", Signed}, {CTX_INORGZ, "in_origin_z", Signed},
    {CTX_INEXTX, "in_extent_x", Signed}, {CTX_INEXTY, "in_extent_y", Signed}, {CTX_INEXTZ, "in_extent_z", Signed},
    {CTX_OUTORGX, "out_origin_x", Signed}, {CTX_OUTORGY, "out_origin_y", Signed},
    {CTX_OUTORGZ, "out_origin_z", Signed}, {CTX_OUTEXTX, "out_extent_x", Signed},
    {CTX_OUTEXTY, "out_extent_y", Signed}, {CTX_OUTEXTZ, "out_extent_z", Signed},
    {CTX_SENSX, "sensitivity_x", Fixed}, {CTX_SENSY, "sensitivity_y", Fixed}, {CTX_SENSZ, "sensitivity_z", Fixed},
    {CTX_SYSMODE, "system_mode", Number}, {CTX_SYSORGX, "system_origin_x", Signed},
    {CTX_SYSORGY, "system_origin_y", Signed}, {CTX_SYSEXTX, "system_extent_x", Signed},
    {CTX_SYSEXTY, "system_extent_y", Signed}, {CTX_SYSSENSX, "system_sensitivity_x", Fixed},
    {CTX_SYSSENSY, "system_sensitivity_y", Fixed},
};

// Axis stands for an answer of one AXIS record and Axes for an array of them: orientation and
// rotation have several angles, each with its own range. Picking the wrong one of the two would
// misstate the size of the answer.
constexpr ItemSpec kDevice[] = {
    {DVC_NAME, "name", Text},           {DVC_HARDWARE, "hardware", Mask},       {DVC_NCSRTYPES, "cursor_types", Number},
    {DVC_FIRSTCSR, "first_cursor", Number}, {DVC_PKTRATE, "packet_rate", Number}, {DVC_PKTDATA, "packet_data", Mask},
    {DVC_PKTMODE, "packet_mode", Mask}, {DVC_CSRDATA, "cursor_data", Mask},     {DVC_XMARGIN, "x_margin", Signed},
    {DVC_YMARGIN, "y_margin", Signed},  {DVC_ZMARGIN, "z_margin", Signed},      {DVC_X, "x", Axis},
    {DVC_Y, "y", Axis},                 {DVC_Z, "z", Axis},                     {DVC_NPRESSURE, "normal_pressure", Axis},
    {DVC_TPRESSURE, "tangent_pressure", Axis}, {DVC_ORIENTATION, "orientation", Axes},
    {DVC_ROTATION, "rotation", Axes},   {DVC_PNPID, "pnp_id", Text},
};

// The plural kinds are for items that answer with arrays. Button names come as strings one after
// another, closed by an empty one, so plain Text would stop after the first. The button maps hold
// a byte for each button, while pressure marks and response curves are arrays of UINT.
constexpr ItemSpec kCursor[] = {
    {CSR_NAME, "name", Text},                 {CSR_ACTIVE, "active", Number},
    {CSR_PKTDATA, "packet_data", Mask},       {CSR_BUTTONS, "buttons", Byte},
    {CSR_BUTTONBITS, "button_bits", Byte},    {CSR_BTNNAMES, "button_names", Names},
    {CSR_BUTTONMAP, "button_map", Bytes},     {CSR_SYSBTNMAP, "system_button_map", Bytes},
    {CSR_NPBUTTON, "normal_pressure_button", Byte}, {CSR_NPBTNMARKS, "normal_pressure_marks", Numbers},
    {CSR_NPRESPONSE, "normal_pressure_response", Numbers}, {CSR_TPBUTTON, "tangent_pressure_button", Byte},
    {CSR_TPBTNMARKS, "tangent_pressure_marks", Numbers}, {CSR_TPRESPONSE, "tangent_pressure_response", Numbers},
    {CSR_PHYSID, "physical_id", Mask},        {CSR_MODE, "mode", Number},
    {CSR_MINPKTDATA, "minimum_packet_data", Mask}, {CSR_MINBUTTONS, "minimum_buttons", Number},
    {CSR_CAPABILITIES, "capabilities", Mask}, {CSR_TYPE, "type", Mask},
};

// The defaults are kept as Bytes because their layout differs from one extension to another, so no
// single structure fits them. The size is Numbers, as Wintab gives one for absolute and one for
// relative mode.
constexpr ItemSpec kExtension[] = {
    {EXT_NAME, "name", Text},  {EXT_TAG, "tag", Number},   {EXT_MASK, "mask", Mask},
    {EXT_SIZE, "size", Numbers}, {EXT_AXES, "axes", Axes}, {EXT_DEFAULT, "default", Bytes},
    {EXT_DEFCONTEXT, "default_context", Bytes}, {EXT_DEFSYSCTX, "default_system_context", Bytes},
};

}  // namespace

// The spans refer to arrays that live as long as the program, so callers may keep them and have
// nothing to free. Their lengths come from the arrays, so a row added above is included without a
// change here.
std::span<const ItemSpec> InterfaceItems() { return kInterface; }
std::span<const ItemSpec> StatusItems() { return kStatus; }
std::span<const ItemSpec> ContextItems() { return kContext; }
std::span<const ItemSpec> DeviceItems() { return kDevice; }
std::span<const ItemSpec> CursorItems() { return kCursor; }
std::span<const ItemSpec> ExtensionItems() { return kExtension; }

}  // namespace qor::report
