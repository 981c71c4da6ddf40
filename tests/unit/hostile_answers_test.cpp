// A service that answers wrongly in every way tablet-sim knows, against every WTInfo item and
// every context and queue operation. Each call writes into a buffer of the size the caller would
// have been told, which ends where a page no one may touch begins (a write past it faults the
// test) and has guard bytes before it that must stay as they were.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "info/wtinfo_dispatch.h"
#include "link/event_packet.h"
#include "ops/operations.h"
#include "ops/vendor_operations.h"
#include "tests/unit/context_fixture.h"
#include "tests/unit/guarded_buffer.h"
#include "tests/unit/queue_context.h"

namespace qor::test {
namespace {

using service::Fault;
using service::FaultKind;
using Bytes = std::vector<std::uint8_t>;

// What a fault does to the library's reads of an answer.
enum class Effect {
    Failure,  // the exchange fails as a whole: every call answers as it does to an error status
    OddData,  // the exchange succeeds with data no call expects: only the bounds hold
    Ignored,  // nothing but a queue read looks where the fault is (its attached block, its counts)
};

struct HostileCase {
    std::string name;
    Fault fault;
    Effect effect;
};

constexpr std::uint32_t kAreaSize = 65536;  // the service's data area

Fault Spoil(FaultKind kind, std::uint32_t amount) { return Fault::Spoil(kind, amount); }

constexpr std::uint32_t kSmallCountSeeds[] = {11, 62};

const HostileCase kHostileCases[] = {
    {"garbage for an image", Fault::Corrupt(), Effect::Failure},
    {"blobs past the area", Spoil(FaultKind::BlobOffset, kAreaSize), Effect::Failure},
    {"blob offsets that wrap", Spoil(FaultKind::BlobOffset, 0xFFFFFFF0), Effect::Failure},
    {"blobs larger than the area", Spoil(FaultKind::BlobSize, kAreaSize + 1), Effect::Failure},
    {"blob sizes that wrap", Spoil(FaultKind::BlobSize, 0xFFFFFFFF), Effect::Failure},
    {"descriptors past the area", Spoil(FaultKind::DescriptorCount, 4097), Effect::Failure},
    {"a descriptor count that wraps", Spoil(FaultKind::DescriptorCount, 0xFFFFFFFF), Effect::Failure},
    {"ten keys", Spoil(FaultKind::KeyCount, 10), Effect::Failure},
    {"eleven keys", Spoil(FaultKind::KeyCount, 11), Effect::Failure},
    {"one byte short", Spoil(FaultKind::ShortData, 1), Effect::OddData},
    {"no data", Spoil(FaultKind::ShortData, 0xFFFFFFFF), Effect::OddData},
    {"one byte long", Spoil(FaultKind::LongData, 1), Effect::OddData},
    {"4096 bytes long", Spoil(FaultKind::LongData, 4096), Effect::OddData},
    // Garbage whose first two bytes, read as a tablet count, stay small: an item that walks the
    // tablets asks for each of them, and 65535 of them take seconds. The long mode takes others.
    {"garbage data", Spoil(FaultKind::GarbageData, kSmallCountSeeds[0]), Effect::OddData},
    {"other garbage data", Spoil(FaultKind::GarbageData, kSmallCountSeeds[1]), Effect::OddData},
    {"the header's format word as data", Spoil(FaultKind::BlobOffset, 4), Effect::OddData},
    {"no descriptors", Spoil(FaultKind::DescriptorCount, 0), Effect::OddData},
    {"the first descriptor only", Spoil(FaultKind::DescriptorCount, 1), Effect::Ignored},
    {"no keys", Spoil(FaultKind::KeyCount, 0), Effect::Ignored},
    {"an image size past the area", Spoil(FaultKind::ImageSize, 0xFFFFFFFF), Effect::Ignored},
    {"three packets more", Spoil(FaultKind::ExtraPackets, 3), Effect::Ignored},
    {"a thousand packets more", Spoil(FaultKind::ExtraPackets, 1000), Effect::Ignored},
    {"claims 65535 packets", Spoil(FaultKind::PacketCount, 0xFFFF), Effect::Ignored},
    {"claims no packets", Spoil(FaultKind::PacketCount, 0), Effect::Ignored},
};

// The long mode's QOR_HOSTILE_SEEDS=N, 0 without it.
std::uint32_t LongModeSeeds()
{
    char text[16] = {};
    const DWORD length = GetEnvironmentVariableA("QOR_HOSTILE_SEEDS", text, sizeof text);
    return length > 0 && length < sizeof text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : 0;
}

bool LongMode() { return LongModeSeeds() != 0; }

// The table, and in the long mode garbage from the seeds 1 to N, of the answer's size and longer.
std::vector<HostileCase> HostileCases()
{
    std::vector<HostileCase> cases(std::begin(kHostileCases), std::end(kHostileCases));
    const std::uint32_t seeds = LongModeSeeds();
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        cases.push_back({"garbage seed " + std::to_string(seed), Spoil(FaultKind::GarbageData, seed), Effect::OddData});
        cases.push_back({"long garbage " + std::to_string(seed), Spoil(FaultKind::LongData, seed), Effect::OddData});
    }
    return cases;
}

// The reference of the failure cases: the service refuses every request.
const Fault kRefusal = Fault::Status(0x801);

// What went wrong, collected over the whole table and reported once.
class Findings {
public:
    void Add(const std::string& where, const std::string& what) { m_lines.push_back(where + ": " + what); }
    std::string Report() const
    {
        std::ostringstream text;
        text << m_lines.size() << " findings";
        for (std::size_t i = 0; i < m_lines.size() && i < 60; ++i)
            text << "\n  " << m_lines[i];
        return text.str();
    }
    bool Empty() const { return m_lines.empty(); }

private:
    std::vector<std::string> m_lines;
};

// Every request while it lives meets the fault.
class FaultScope {
public:
    explicit FaultScope(const Fault& fault) { Service().Faults().Add(fault); }
    ~FaultScope() { Service().Faults().Clear(); }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;
};

// ---- WTInfo ----

struct InfoCategory {
    UINT category;
    UINT lastIndex;
};

// Every category the dispatch routes, on the built-in tablet (system ID 1) and its three cursors;
// category 0 has only its size.
constexpr InfoCategory kInfoCategories[] = {
    {0, 0},
    {WTI_INTERFACE, 10},
    {WTI_STATUS, 8},
    {WTI_DEFCONTEXT, 34},
    {WTI_DEFSYSCTX, 34},
    {99, 19},
    {WTI_DEVICES + 1, 19},
    {WTI_CURSORS + 6, 20},
    {WTI_CURSORS + 7, 20},
    {WTI_CURSORS + 8, 20},
    {WTI_EXTENSIONS + 0, 210},
    {WTI_EXTENSIONS + 1, 210},
    {WTI_EXTENSIONS + 2, 210},
    {WTI_EXTENSIONS + 3, 210},
    {WTI_EXTENSIONS + 4, 210},
    {WTI_DDCTXS + 1, 34},
    {WTI_DSCTXS + 1, 34},
};

// The largest item: a cursor's whole wide record with its button names.
constexpr std::size_t kLargestItem = 64 * 1024;

bool IsCursorCategory(UINT category) { return category >= 194 && category <= 299; }

// The system button map zeroes its field before it reads the controls' functions and keeps what
// it wrote when one fails; in the whole record the fields after it then take its place.
bool MayWritePastItsResult(UINT category, UINT index)
{
    return IsCursorCategory(category) && (index == 0 || index == CSR_SYSBTNMAP);
}

struct InfoCall {
    UINT size = 0;    // what the size query answered
    UINT result = 0;  // what the call with the buffer answered
    Bytes written;    // the buffer after the call
};

// The size query, then the call into a buffer of that size at the guard page; the bounds every
// answer must keep go to the findings.
InfoCall CallInfo(GuardedBuffer& guard, UINT category, UINT index, int wide, const std::string& where,
                  Findings& findings)
{
    InfoCall call;
    call.size = WTInfoDispatchToCorrectCategory(category, index, nullptr, wide);
    if (call.size > kLargestItem) {
        findings.Add(where, "size query " + std::to_string(call.size));
        return call;
    }
    guard.Clear();
    std::uint8_t* const output = guard.Place(call.size);
    call.result = WTInfoDispatchToCorrectCategory(category, index, output, wide);
    call.written.assign(output, output + call.size);
    if (guard.WrittenBefore(output) != 0)
        findings.Add(where, "wrote before its buffer");
    if (call.result > call.size)
        findings.Add(where, "answered " + std::to_string(call.result) + " for a buffer of " + std::to_string(call.size));
    else if (!MayWritePastItsResult(category, index) && !GuardedBuffer::Untouched(output + call.result, call.size - call.result))
        findings.Add(where, "wrote past the " + std::to_string(call.result) + " bytes it answered");
    return call;
}

std::string Where(const std::string& fault, UINT category, UINT index, int wide)
{
    return fault + " " + std::to_string(category) + "/" + std::to_string(index) + (wide ? " W" : " A");
}

bool SameAnswer(const InfoCall& a, const InfoCall& b) { return a.result == b.result && a.written == b.written; }

class HostileAnswers : public LibraryServiceTest {};

TEST_F(HostileAnswers, EveryInfoItemKeepsToItsBufferAndFailsAsOnARefusal)
{
    GuardedBuffer guard(kLargestItem);
    Findings findings;
    const std::vector<HostileCase> cases = HostileCases();
    // Items whose answer each fault changed: a switch that changes none has not been seen to work.
    std::vector<int> changed(cases.size(), 0);
    for (const InfoCategory& category : kInfoCategories) {
        for (UINT index = 0; index <= category.lastIndex; ++index) {
            for (const int wide : {0, 1}) {
                const InfoCall clean =
                    CallInfo(guard, category.category, index, wide, Where("no fault", category.category, index, wide), findings);
                InfoCall refused;
                {
                    const FaultScope scope(kRefusal);
                    refused = CallInfo(guard, category.category, index, wide,
                                       Where("refusal", category.category, index, wide), findings);
                }
                for (std::size_t n = 0; n < cases.size(); ++n) {
                    const HostileCase& c = cases[n];
                    const std::string where = Where(c.name, category.category, index, wide);
                    const FaultScope scope(c.fault);
                    const InfoCall call = CallInfo(guard, category.category, index, wide, where, findings);
                    changed[n] += !SameAnswer(call, clean);
                    if (c.effect == Effect::Failure && !SameAnswer(call, refused))
                        findings.Add(where, "answered " + std::to_string(call.result) + ", refused " +
                                                std::to_string(refused.result));
                    if (c.effect == Effect::Ignored && !SameAnswer(call, clean))
                        findings.Add(where, "answered " + std::to_string(call.result) + ", without the fault " +
                                                std::to_string(clean.result));
                }
            }
        }
    }
    EXPECT_TRUE(findings.Empty()) << findings.Report();
    for (std::size_t n = 0; n < cases.size(); ++n) {
        if (cases[n].effect != Effect::Ignored)
            EXPECT_GT(changed[n], 0) << cases[n].name;
    }
}

// The parameters a call asked for, in the order it first asked for each.
std::vector<std::int32_t> ParametersAskedFor()
{
    std::vector<std::int32_t> parameters;
    for (const service::RequestRecord& record : Requests()) {
        const std::int32_t parameter = record.request.Parameter();
        if (record.request.command != ECommand::Listen &&
            std::find(parameters.begin(), parameters.end(), parameter) == parameters.end())
            parameters.push_back(parameter);
    }
    return parameters;
}

// Odd data for one parameter at a time while the others answer soundly: the paths an item takes
// only once its first answers made sense.
TEST_F(HostileAnswers, OddDataForOneParameterAtATimeKeepsEveryItemToItsBuffer)
{
    GuardedBuffer guard(kLargestItem);
    Findings findings;
    // The first case of each kind of odd data, and in the long mode every one of the table (the
    // long mode's seeds garble tablet counts, which would walk 65535 tablets for each item here).
    std::vector<HostileCase> odd;
    for (const HostileCase& c : kHostileCases) {
        const bool kindTaken = std::any_of(odd.begin(), odd.end(), [&](const HostileCase& taken) {
            return taken.fault.kind == c.fault.kind;
        });
        if (c.effect == Effect::OddData && (LongMode() || !kindTaken))
            odd.push_back(c);
    }
    // The wide entry differs only in its strings: in the long mode it takes its turn as well.
    const std::vector<int> entries = LongMode() ? std::vector<int>{0, 1} : std::vector<int>{0};
    for (const InfoCategory& category : kInfoCategories) {
        for (UINT index = 0; index <= category.lastIndex; ++index) {
            for (const int wide : entries) {
                Service().Log().Clear();
                CallInfo(guard, category.category, index, wide, Where("no fault", category.category, index, wide), findings);
                for (const std::int32_t parameter : ParametersAskedFor()) {
                    for (const HostileCase& c : odd) {
                        Fault fault = c.fault;
                        const FaultScope scope(fault.ForParameter(parameter));
                        CallInfo(guard, category.category, index, wide,
                                 Where(c.name + " for " + std::to_string(parameter), category.category, index, wide),
                                 findings);
                    }
                }
            }
        }
    }
    EXPECT_TRUE(findings.Empty()) << findings.Report();
}

// ---- Contexts and queues ----

std::uint32_t NoArgument() { return 0; }

// One operation on the context: its arguments at the guard pages, its result, and whether the
// result is one the operation may give (the bounds of the buffers are checked for every one).
// `prepare`, run without the fault, gives `run` an argument of the moment (a serial, a handle).
struct Operation {
    const char* name;
    std::size_t outputSize;  // bytes of its first buffer
    std::size_t secondSize;  // bytes of its second buffer (an out value), 0 for none
    std::function<long long(HCTX context, std::uint32_t argument, std::uint8_t* output, std::uint8_t* second)> run;
    std::function<bool(long long result, const std::uint8_t* output, const std::uint8_t* second)> sane;
    std::function<std::uint32_t()> prepare = NoArgument;
    bool raw = false;  // hands the answer image back as it came: only the bounds apply
};

constexpr std::uint32_t kRawImageSize = 1024;  // a whole request image, as OrvEventPacket takes one
constexpr int kAsked = 2;  // packets each read asks for; more are queued
constexpr int kQueued = 6;

HWND Window()
{
    static const HWND window = CreateWindowA("STATIC", "hostile", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return window;
}

LOGCONTEXTA DefaultRecord()
{
    LOGCONTEXTA record{};
    WTInfoDispatchToCorrectCategory(WTI_DEFCONTEXT, 0, &record, 0);
    return record;
}

int IntAt(const std::uint8_t* bytes)
{
    int value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

bool IsBool(long long result) { return result == TRUE || result == FALSE; }
bool AtMostAsked(long long result) { return result >= 0 && result <= kAsked; }
auto Any() { return [](long long, const std::uint8_t*, const std::uint8_t*) { return true; }; }
auto Bool() { return [](long long result, const std::uint8_t*, const std::uint8_t*) { return IsBool(result); }; }

class HostileContext : public QueueTest {
protected:
    // Fault-free: the context enabled with kQueued packets and nothing else queued.
    void Refill()
    {
        _WTEnable(Context(), TRUE);
        _WTPacketsGet(Context(), 1000, nullptr);
        Feed(kQueued);
    }
    std::uint32_t OldestSerial()
    {
        UINT oldest = 0, newest = 0;
        _WTQueuePacketsEx(Context(), &oldest, &newest);
        return oldest;
    }
    std::vector<Operation> Operations()
    {
        // A new context opens with the default record; the test's own keeps its packet layout.
        const LOGCONTEXTA record = DefaultRecord();
        const auto copyRecord = [record](std::uint8_t* at) { std::memcpy(at, &record, sizeof record); };
        LOGCONTEXTA own{};
        _WTGet(Context(), &own);
        return {
            {"WTPacketsGet", kAsked * kQueuePacketSize, 0,
             [](HCTX c, std::uint32_t, std::uint8_t* out, std::uint8_t*) { return _WTPacketsGet(c, kAsked, out); },
             [](long long r, const std::uint8_t*, const std::uint8_t*) { return AtMostAsked(r); }},
            {"WTPacketsGet without a buffer", 0, 0,
             [](HCTX c, std::uint32_t, std::uint8_t*, std::uint8_t*) { return _WTPacketsGet(c, kAsked, nullptr); }, Any()},
            {"WTPacketsPeek", kAsked * kQueuePacketSize, 0,
             [](HCTX c, std::uint32_t, std::uint8_t* out, std::uint8_t*) { return _WTPacketsPeek(c, kAsked, out); },
             [](long long r, const std::uint8_t*, const std::uint8_t*) { return AtMostAsked(r); }},
            {"WTDataGet", kAsked * kQueuePacketSize, sizeof(int),
             [](HCTX c, std::uint32_t, std::uint8_t* out, std::uint8_t* count) {
                 return _WTDataGet(c, 1, 0x7FFF, kAsked, out, reinterpret_cast<LPINT>(count));
             },
             [](long long, const std::uint8_t*, const std::uint8_t* count) {
                 return GuardedBuffer::Untouched(count, sizeof(int)) || AtMostAsked(IntAt(count));
             }},
            {"WTDataPeek", kAsked * kQueuePacketSize, sizeof(int),
             [](HCTX c, std::uint32_t, std::uint8_t* out, std::uint8_t* count) {
                 return _WTDataPeek(c, 1, 0x7FFF, kAsked, out, reinterpret_cast<LPINT>(count));
             },
             [](long long, const std::uint8_t*, const std::uint8_t* count) {
                 return GuardedBuffer::Untouched(count, sizeof(int)) || AtMostAsked(IntAt(count));
             }},
            {"WTPacket", kQueuePacketSize, 0,
             [](HCTX c, std::uint32_t serial, std::uint8_t* out, std::uint8_t*) { return _WTPacket(c, serial, out); },
             Bool(), [this] { return OldestSerial(); }},
            {"WTQueuePacketsEx", sizeof(UINT), sizeof(UINT),
             [](HCTX c, std::uint32_t, std::uint8_t* oldest, std::uint8_t* newest) {
                 return _WTQueuePacketsEx(c, reinterpret_cast<UINT*>(oldest), reinterpret_cast<UINT*>(newest));
             },
             Bool()},
            {"WTQueueSizeGet", 0, 0, [](HCTX c, std::uint32_t, std::uint8_t*, std::uint8_t*) { return _WTQueueSizeGet(c); },
             [](long long r, const std::uint8_t*, const std::uint8_t*) { return r >= -0x8000 && r <= 0x7FFF; }},
            {"WTQueueSizeSet", 0, 0, [](HCTX c, std::uint32_t, std::uint8_t*, std::uint8_t*) { return _WTQueueSizeSet(c, 8); }, Bool()},
            {"WTGet", sizeof(LOGCONTEXTA), 0,
             [](HCTX c, std::uint32_t, std::uint8_t* out, std::uint8_t*) { return _WTGet(c, reinterpret_cast<LPLOGCONTEXTA>(out)); },
             Bool()},
            {"WTSet", sizeof(LOGCONTEXTA), 0,
             [own](HCTX c, std::uint32_t, std::uint8_t* in, std::uint8_t*) {
                 std::memcpy(in, &own, sizeof own);
                 return _WTSet(c, reinterpret_cast<LPLOGCONTEXTA>(in));
             },
             Bool()},
            {"WTEnable", 0, 0, [](HCTX c, std::uint32_t, std::uint8_t*, std::uint8_t*) { return _WTEnable(c, TRUE); }, Bool()},
            {"WTOverlap", 0, 0, [](HCTX c, std::uint32_t, std::uint8_t*, std::uint8_t*) { return _WTOverlap(c, TRUE); }, Bool()},
            {"WTExtGet", 16, 0, [](HCTX c, std::uint32_t, std::uint8_t* out, std::uint8_t*) { return _WTExtGet(c, 3, out); },
             [](long long r, const std::uint8_t*, const std::uint8_t*) { return r == 0 || r == 16; }},
            {"WTExtSet", 16, 0,
             [](HCTX c, std::uint32_t, std::uint8_t* in, std::uint8_t*) {
                 std::memset(in, 0, 16);
                 return _WTExtSet(c, 3, in);
             },
             [](long long r, const std::uint8_t*, const std::uint8_t*) { return r == 0 || r == 16; }},
            {"WTOpen", sizeof(LOGCONTEXTA), 0,
             [copyRecord](HCTX, std::uint32_t, std::uint8_t* in, std::uint8_t*) {
                 copyRecord(in);
                 const HCTX opened = _WTOpen(Window(), reinterpret_cast<LPLOGCONTEXTA>(in), TRUE);
                 return static_cast<long long>(reinterpret_cast<std::uintptr_t>(opened));
             },
             Any()},
            {"OrvEventEx", sizeof(std::uint32_t), 0,
             [](HCTX, std::uint32_t, std::uint8_t* out, std::uint8_t*) {
                 OBJECT_KEY chain[CEventPacket::kKeySlots];
                 chain[0].Set(0, EObjectIDTablet, 0);
                 chain[1].Set(0, EObjectIDTransducer, 1);
                 chain[2].Set(0, EParameterIDPhysicalID, 0);
                 std::memset(out, 0, sizeof(std::uint32_t));
                 return _OrvEventEx(static_cast<UINT>(ECommand::Get), chain, sizeof(std::uint32_t), out);
             },
             Any()},
            {"OrvEventPacket", kRawImageSize, 0,
             [](HCTX, std::uint32_t, std::uint8_t* image, std::uint8_t*) {
                 CEventPacket request;
                 request.AddKey(EObjectIDTablet, 0, 0).AddKey(EParameterIDTabletStatus, 0, 0);
                 request.Command = ECommand::Get;
                 request.Pack(image, kRawImageSize, nullptr);
                 return static_cast<long long>(_OrvEventPacket(image, kRawImageSize));
             },
             Any(), NoArgument, true},
            {"WTClose", 0, 0,
             [](HCTX, std::uint32_t opened, std::uint8_t*, std::uint8_t*) {
                 return static_cast<long long>(_WTClose(AsHCtx(opened)));
             },
             [](long long r, const std::uint8_t*, const std::uint8_t*) { return r == TRUE; },
             [record] {
                 LOGCONTEXTA own = record;
                 return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(_WTOpen(Window(), &own, TRUE)));
             }},
        };
    }
};

struct OperationCall {
    long long result = 0;
    Bytes output;
    Bytes second;
};

OperationCall CallOperation(HCTX context, std::uint32_t argument, const Operation& operation, GuardedBuffer& first,
                            GuardedBuffer& second, const std::string& where, Findings& findings)
{
    first.Clear();
    second.Clear();
    std::uint8_t* const output = first.Place(operation.outputSize);
    std::uint8_t* const out = second.Place(operation.secondSize);
    OperationCall call;
    call.result = operation.run(context, argument, output, out);
    call.output.assign(output, output + operation.outputSize);
    call.second.assign(out, out + operation.secondSize);
    if (first.WrittenBefore(output) != 0 || second.WrittenBefore(out) != 0)
        findings.Add(where, "wrote before its buffer");
    if (!operation.sane(call.result, output, out))
        findings.Add(where, "answered " + std::to_string(call.result));
    return call;
}

HCTX AsContext(long long result) { return AsHCtx(static_cast<std::uint32_t>(result)); }

TEST_F(HostileContext, EveryOperationKeepsToItsBuffersAndFailsAsOnARefusal)
{
    GuardedBuffer first(kRawImageSize);
    GuardedBuffer second(sizeof(UINT));
    Findings findings;
    std::vector<std::int32_t> asked;  // by the operation in the last call
    const auto call = [&](const Operation& operation, const Fault* fault, const std::string& where) {
        Refill();
        const std::uint32_t argument = operation.prepare();
        std::optional<FaultScope> scope;
        if (fault != nullptr)
            scope.emplace(*fault);
        Service().Log().Clear();
        const OperationCall made = CallOperation(Context(), argument, operation, first, second, where, findings);
        asked = ParametersAskedFor();
        scope.reset();
        // An open answers a new handle each time, to be closed again.
        if (std::strcmp(operation.name, "WTOpen") == 0 && made.result != 0)
            _WTClose(AsContext(made.result));
        return made;
    };
    const std::vector<HostileCase> cases = HostileCases();
    for (const Operation& operation : Operations()) {
        call(operation, nullptr, std::string("no fault ") + operation.name);
        const std::vector<std::int32_t> parameters = asked;
        const OperationCall refused = call(operation, &kRefusal, std::string("refusal ") + operation.name);
        for (std::size_t n = 0; n < cases.size(); ++n) {
            const HostileCase& c = cases[n];
            const std::string where = c.name + " " + operation.name;
            const OperationCall made = call(operation, &c.fault, where);
            if (c.effect == Effect::Failure && !operation.raw && made.result != refused.result)
                findings.Add(where, "answered " + std::to_string(made.result) + ", refused " + std::to_string(refused.result));
            // And the table's (not the long mode's seeds) on one parameter at a time, the others
            // answered soundly.
            const bool oneByOne = c.effect != Effect::Failure && n < std::size(kHostileCases);
            for (const std::int32_t parameter : oneByOne ? parameters : std::vector<std::int32_t>{}) {
                Fault fault = c.fault;
                call(operation, &fault.ForParameter(parameter), where + " for " + std::to_string(parameter));
            }
        }
    }
    EXPECT_TRUE(findings.Empty()) << findings.Report();
}

}  // namespace
}  // namespace qor::test
