#include "tests/integration/expected_calls.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace qor::test {
namespace {

// The lines are literal text; only what varies per run is put in: {main} and {worker} (the
// calling threads' ids), {buffer} and {context} (addresses in the client).
class Expectation {
public:
    // Takes the run's values once, before any line is added. Thread ids become decimal text; the
    // two addresses are used as the client printed them.
    explicit Expectation(const ClientRun& client)
        : m_values{{"{main}", std::to_string(client.Number("main"))},
                   {"{worker}", std::to_string(client.Number("worker"))},
                   {"{buffer}", client.Text("buffer")},
                   {"{context}", client.Text("context")}}
    {
    }

    void CallResult(const std::string& line) { Add(LineKind::CallResult, line); }
    void Diagnostic(const std::string& line) { Add(LineKind::Diagnostic, line); }
    // Header and body lines are stored as separate entries of the same kind, header first.
    void Dump(const std::string& header, const std::vector<std::string>& body)
    {
        Add(LineKind::Dump, header);
        for (const auto& line : body)
            Add(LineKind::Dump, line);
    }
    // Moves the lines out, so it is meant as the last call on the object.
    std::vector<ExpectedLine> Take() { return std::move(m_lines); }

private:
    void Add(LineKind kind, std::string text)
    {
        // Replaces each occurrence of each token. With a main thread id of 4242,
        // "threadID_I({main})" becomes "threadID_I(4242)". The search goes on behind the inserted
        // value, so that text is not scanned again for the same token.
        for (const auto& [token, value] : m_values)
            for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
                text.replace(at, token.size(), value);
        m_lines.push_back({kind, std::move(text)});
    }

    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<ExpectedLine> m_lines;
};

// A handle as the dump writes one, as wide as a pointer of this bitness (the client's and the DLL's).
std::string PointerText(std::uint32_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", static_cast<int>(2 * sizeof(void*)), static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::vector<ExpectedLine> ExpectedCallsOutput(const ClientRun& client)
{
    Expectation e(client);
    const std::string noBuffer = "No buffer provided\n";
    const std::string context = "Context: " + PointerText(0x10001) + "\n";
    const std::string noContext = "Result-Context: " + PointerText(0) + "\n";

    e.Diagnostic("Unknown Category 5\r\n");
    e.Dump("\n(Kestrel_Slate)Function: INFO Unknown, Value 0, Category 5, Index 0\n", {"Result: 0\n", noBuffer});
    e.CallResult("(Kestrel_Slate)WTInfo result_I(0,0x0) threadID_I({main}), 0x5, 0x0\n");
    e.Dump("\n(Kestrel_Slate)Function: INFO WTI_DEVICES, Value 50, Category 100, Index 9\n",
           {"Result: 4\n", "MarginX: 0\n"});
    e.CallResult("(Kestrel_Slate)WTInfo result_I(4,0x4) threadID_I({main}), 0x96, 0x9\n");
    e.Dump("\n(Kestrel_Slate)Function: INFO WTI_DEVICES, Value -1, Category 100, Index 10\n",
           {"Result: 4\n", "MarginY: 0\n"});
    e.CallResult("(Kestrel_Slate)WTInfo result_I(4,0x4) threadID_I({main}), 0x63, 0xa\n");
    e.Diagnostic("_WTOpen - NULL hWnd_I\r\n");
    e.Dump("\n(Kestrel_Slate)Function: WTOpen, Value 1, Category 999, Index 0\n",
           {noContext, "No data; buffer 0x{context}\n"});
    e.CallResult("(Kestrel_Slate)WTOpen result_I(0,0x0) threadID_I({main}), 0x0, 0x1\n");
    e.Diagnostic("_WTOpen - NULL hWnd_I\r\n");
    e.Diagnostic("IsValidHCtx - Null hCtx_I\r\n");
    e.Diagnostic("_WTClose - NULL hCtx_I\r\n");
    // A null handle is not shown.
    e.Dump("\n(Kestrel_Slate)Function: WTClose, Value 0, Category 999, Index 0\n", {"Result: 0\n", noBuffer});
    e.CallResult("(Kestrel_Slate)WTClose result_I(0,0x0) threadID_I({main}), 0x0, 0x0\n");
    const std::string nullPacketContext = "_WTPacket - NULL hCtx_I\r\n";
    e.Diagnostic(nullPacketContext);
    e.CallResult("(Kestrel_Slate)WTPacket result_I(0,0x0) threadID_I({main}), 0x0, 0x5\n");
    e.Diagnostic(nullPacketContext);  // the second identical call writes no call-result line
    e.Diagnostic(nullPacketContext);
    e.CallResult("(Kestrel_Slate)WTPacket result_I(0,0x0) threadID_I({worker}), 0x0, 0x5\n");
    e.Diagnostic(nullPacketContext);
    e.CallResult("(Kestrel_Slate)WTPacket result_I(0,0x0) threadID_I({main}), 0x0, 0x5\n");
    e.Diagnostic(nullPacketContext);
    e.CallResult("(Kestrel_Slate)WTPacket result_I(0,0x0) threadID_I({main}), 0x0, 0x6\n");
    e.Diagnostic("IsValidHCtx - Null hCtx_I\r\n");
    e.Diagnostic("_WTEnable - NULL hCtx_I\r\n");
    e.Dump("\n(Kestrel_Slate)Function: WTEnable, Value 1, Category 999, Index 0\n", {"Result: 0\n", noBuffer});
    e.CallResult("(Kestrel_Slate)WTEnable result_I(0,0x0) threadID_I({main}), 0x0, 0x1\n");
    e.Diagnostic("IsValidHCtx - Null hCtx_I\r\n");
    e.Diagnostic("_WTOverlap - NULL hCtx_I\r\n");
    e.Dump("\n(Kestrel_Slate)Function: WTOverlap, Value 1, Category 999, Index 0\n", {"Result: 0\n", noBuffer});
    e.CallResult("(Kestrel_Slate)WTOverlap result_I(0,0x0) threadID_I({main}), 0x0, 0x1\n");
    e.Diagnostic("_WTConfig - Not Implemented\r\n");
    e.Dump("\n(Kestrel_Slate)Function: WTConfig, Value 48, Category 999, Index 0\n",
           {"Result: 0\n", "Context: " + PointerText(0x20002) + "\n", noBuffer});
    e.CallResult("(Kestrel_Slate)WTConfig result_I(0,0x0) threadID_I({main}), 0x20002, 0x0\n");
    e.Diagnostic("_WTGet - NULL lpLogCtx_O\r\n");
    e.Dump("\n(Kestrel_Slate)Function: WTGet, Value 0, Category 999, Index 0\n", {"Result: 0\n", context, noBuffer});
    e.CallResult("(Kestrel_Slate)WTGet result_I(0,0x0) threadID_I({main}), 0x10001, 0x0\n");
    e.Diagnostic("_WTGet - NULL lpLogCtx_O\r\n");
    e.Diagnostic("_WTSet - NULL lpLogCtx_I\r\n");
    e.Dump("\n(Kestrel_Slate)Function: WTSet, Value 0, Category 999, Index 0\n", {"Result: 0\n", context, noBuffer});
    e.CallResult("(Kestrel_Slate)WTSet result_I(0,0x0) threadID_I({main}), 0x10001, 0x0\n");
    e.Diagnostic("_WTSet - NULL lpLogCtx_I\r\n");
    // Tag 5 is refused without a word.
    e.CallResult("(Kestrel_Slate)WTExtGet result_I(0,0x0) threadID_I({main}), 0x10001, 0x5\n");
    e.CallResult("(Kestrel_Slate)WTExtSet result_I(0,0x0) threadID_I({main}), 0x10001, 0x5\n");
    e.Diagnostic("_WTSave - NULL lpSaveInfo_O\r\n");
    e.Dump("\n(Kestrel_Slate)Function: WTSave, Value 0, Category 999, Index 0\n", {"Result: 0\n", context, noBuffer});
    e.CallResult("(Kestrel_Slate)WTSave result_I(0,0x0) threadID_I({main}), 0x10001, 0x0\n");
    e.Diagnostic("_WTRestore - Invalid hWnd_I\r\n");
    e.Dump("\n(Kestrel_Slate)Function: WTRestore, Value 0, Category 999, Index 0\n",
           {noContext, "No data; buffer 0x{buffer}\n"});
    e.CallResult("(Kestrel_Slate)WTRestore result_I(0,0x0) threadID_I({main}), 0x0, 0x0\n");
    e.Diagnostic("_WTPacketsGet - 0 cMaxPkts_I\r\n");
    e.CallResult("(Kestrel_Slate)WTPacketsGet result_I(0,0x0) threadID_I({main}), 0x10001, 0x0\n");
    e.Diagnostic("_WTPacketsPeek - 0 cMaxPkts_I\r\n");
    e.CallResult("(Kestrel_Slate)WTPacketsPeek result_I(0,0x0) threadID_I({main}), 0x10001, 0x0\n");
    e.Diagnostic("_WTDataGet - wEnd_I < wBegin_I\r\n");
    e.CallResult("(Kestrel_Slate)WTDataGet result_I(0,0x0) threadID_I({main}), 0x10001, 0x4\n");
    e.Diagnostic("_WTDataPeek - wEnd_I < wBegin_I\r\n");
    e.CallResult("(Kestrel_Slate)WTDataPeek result_I(0,0x0) threadID_I({main}), 0x10001, 0x4\n");
    e.Diagnostic("IsValidHCtx - Null hCtx_I\r\n");
    e.Diagnostic("_WTQueueSizeGet - NULL hCtx_I\r\n");
    e.Diagnostic("_WTQueueSizeSet - nPkts_I < 0\r\n");
    e.Diagnostic("_WTQueuePacketsEx - NULL lpOld_O\r\n");
    e.CallResult("(Kestrel_Slate)WTQueuePacketsEx result_I(0,0x0) threadID_I({main}), 0x10001, 0x0\n");
    for (const char* line : {"_WTMgrDeviceConfig - Not Implemented\r\n", "_WTMgrExt - Not Implemented\r\n",
                             "_WTMgrCsrEnable - Not Implemented\r\n", "_WTMgrCsrExt - Not Implemented\r\n",
                             "_WTMgrConfigReplaceEx - Not Implemented\r\n",
                             "_WTMgrConfigReplaceEx - Not Implemented\r\n",
                             "_WTMgrPacketUnhook - Not Implemented\r\n", "_WTMgrPacketHookNext - Not Implemented\r\n"})
        e.Diagnostic(line);
    e.Diagnostic("OrvelaExtHook - Disabled\r\n");
    e.Diagnostic("OrvelaExtHook - Disabled\r\n");
    e.Diagnostic("OrvEvent - NULL event_IO\r\n");
    return e.Take();
}

// Copies the text of the wanted kinds in the order of the lines; the order in which the kinds are
// given has no effect.
std::vector<std::string> Select(const std::vector<ExpectedLine>& lines,
                                std::initializer_list<LineKind> kinds)
{
    std::vector<std::string> selected;
    for (const auto& line : lines)
        if (std::find(kinds.begin(), kinds.end(), line.kind) != kinds.end())
            selected.push_back(line.text);
    return selected;
}

// Joined without separators, since each dump line carries its own line end. Headers also begin
// with one, which puts an empty line before each entry.
std::string DumpFileText(const std::vector<ExpectedLine>& lines)
{
    std::string text;
    for (const auto& line : Select(lines, {LineKind::Dump}))
        text += line;
    return text;
}

}  // namespace qor::test
