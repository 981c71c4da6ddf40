#include "tests/integration/expected_calls.h"

#include <algorithm>
#include <cstdio>

namespace qor::test {
namespace {

std::string Format(const char* format, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

class Expectation {
public:
    explicit Expectation(const ClientRun& client)
        : m_main(client.Number("main")), m_worker(client.Number("worker")),
          m_buffer(client.Text("buffer")), m_context(client.Text("context"))
    {
    }

    void CallResult(const char* label, int result, unsigned v1, unsigned v2, bool onWorker = false)
    {
        Add(LineKind::CallResult,
            Format("(Kestrel_Slate)%s result_I(%i,0x%X) threadID_I(%lu), 0x%x, 0x%x\n", label, result,
                   static_cast<unsigned>(result), onWorker ? m_worker : m_main, v1, v2));
    }

    void Diagnostic(const std::string& text) { Add(LineKind::Diagnostic, text); }

    void Dump(const char* label, int value, int category, int index, std::vector<std::string> body)
    {
        Add(LineKind::Dump, Format("\n(Kestrel_Slate)Function: %s, Value %i, Category %i, Index %i\n",
                                   label, value, category, index));
        for (auto& line : body)
            Add(LineKind::Dump, line);
    }

    std::string NoData(const std::string& address) const { return "No data; buffer 0x" + address + "\n"; }
    const std::string& Buffer() const { return m_buffer; }
    const std::string& Context() const { return m_context; }
    std::vector<ExpectedLine> Take() { return std::move(m_lines); }

private:
    void Add(LineKind kind, std::string text) { m_lines.push_back({kind, std::move(text)}); }

    unsigned long m_main, m_worker;
    std::string m_buffer, m_context;
    std::vector<ExpectedLine> m_lines;
};

}  // namespace

std::vector<ExpectedLine> ExpectedCallsOutput(const ClientRun& client)
{
    Expectation e(client);
    const std::string noBuffer = "No buffer provided\n";
    const std::string context = "Context: 0x00010001\n";

    e.Diagnostic("Unknown Category 5\r\n");
    e.Dump("INFO Unknown", 0, 5, 0, {"Result: 0\n", noBuffer});
    e.CallResult("WTInfo", 0, 5, 0);
    e.Dump("INFO WTI_DEVICES", 50, 100, 9, {"Result: 4\n", "MarginX: 0\n"});
    e.CallResult("WTInfo", 4, 150, 9);
    e.Dump("INFO WTI_DEVICES", -1, 100, 10, {"Result: 4\n", "MarginY: 0\n"});
    e.CallResult("WTInfo", 4, 99, 10);
    e.Dump("WTOpen", 1, 999, 0, {"Result-Context: 0x00000000\n", e.NoData(e.Context())});
    e.CallResult("WTOpen", 0, 0, 1);
    e.Dump("WTClose", 0, 999, 0, {"Result: 0\n", context, noBuffer});
    e.CallResult("WTClose", 0, 0x10001, 0);
    const std::string nullPacketContext = "_WTPacket - NULL hCtx_I\r\n";
    e.Diagnostic(nullPacketContext);
    e.CallResult("WTPacket", 0, 0, 5);
    e.Diagnostic(nullPacketContext);  // the second identical call writes no call-result line
    e.Diagnostic(nullPacketContext);
    e.CallResult("WTPacket", 0, 0, 5, true);
    e.Diagnostic(nullPacketContext);
    e.CallResult("WTPacket", 0, 0, 5);
    e.Diagnostic(nullPacketContext);
    e.CallResult("WTPacket", 0, 0, 6);
    e.Dump("WTEnable", 1, 999, 0, {"Result: 0\n", context, noBuffer});
    e.CallResult("WTEnable", 0, 0x10001, 1);
    e.Dump("WTOverlap", 1, 999, 0, {"Result: 0\n", context, noBuffer});
    e.CallResult("WTOverlap", 0, 0x10001, 1);
    e.Diagnostic("_WTConfig - Not Implemented\r\n");
    e.Dump("WTConfig", 0x30, 999, 0, {"Result: 0\n", "Context: 0x00020002\n", noBuffer});
    e.CallResult("WTConfig", 0, 0x20002, 0);
    e.Dump("WTGet", 0, 999, 0, {"Result: 0\n", context, e.NoData(e.Context())});
    e.CallResult("WTGet", 0, 0x10001, 0);
    e.Dump("WTSet", 0, 999, 0, {"Result: 0\n", context, e.NoData(e.Context())});
    e.CallResult("WTSet", 0, 0x10001, 0);
    e.CallResult("WTExtGet", 0, 0x10001, 3);
    e.CallResult("WTExtSet", 0, 0x10001, 3);
    e.Diagnostic("_WTSave - NULL lpSaveInfo_O\r\n");
    e.Dump("WTSave", 0, 999, 0, {"Result: 0\n", context, noBuffer});
    e.CallResult("WTSave", 0, 0x10001, 0);
    e.Dump("WTRestore", 0, 999, 0, {"Result-Context: 0x00000000\n", e.NoData(e.Buffer())});
    e.CallResult("WTRestore", 0, 0, 0);
    e.Diagnostic("_WTPacketsGet - 0 cMaxPkts_I\r\n");
    e.CallResult("WTPacketsGet", 0, 0x10001, 0);
    e.Diagnostic("_WTPacketsPeek - 0 cMaxPkts_I\r\n");
    e.CallResult("WTPacketsPeek", 0, 0x10001, 0);
    e.Diagnostic("_WTDataGet - wEnd_I < wBegin_I\r\n");
    e.CallResult("WTDataGet", 0, 0x10001, 4);
    e.Diagnostic("_WTDataPeek - wEnd_I < wBegin_I\r\n");
    e.CallResult("WTDataPeek", 0, 0x10001, 4);
    e.Diagnostic("IsValidHCtx - Null hCtx_I\r\n");
    e.Diagnostic("_WTQueueSizeGet - NULL hCtx_I\r\n");
    e.Diagnostic("_WTQueueSizeSet - nPkts_I < 0\r\n");
    e.Diagnostic("_WTQueuePacketsEx - NULL lpOld_O\r\n");
    e.CallResult("WTQueuePacketsEx", 0, 0x10001, 0);
    for (const char* name : {"_WTMgrDeviceConfig", "_WTMgrExt", "_WTMgrCsrEnable", "_WTMgrCsrExt",
                             "_WTMgrConfigReplaceEx", "_WTMgrConfigReplaceEx", "_WTMgrPacketUnhook",
                             "_WTMgrPacketHookNext"})
        e.Diagnostic(std::string(name) + " - Not Implemented\r\n");
    e.Diagnostic("OrvelaExtHook - Disabled\r\n");
    e.Diagnostic("OrvelaExtHook - Disabled\r\n");
    e.Diagnostic("OrvEvent - NULL event_IO\r\n");
    return e.Take();
}

std::vector<std::string> Select(const std::vector<ExpectedLine>& lines,
                                std::initializer_list<LineKind> kinds)
{
    std::vector<std::string> selected;
    for (const auto& line : lines)
        if (std::find(kinds.begin(), kinds.end(), line.kind) != kinds.end())
            selected.push_back(line.text);
    return selected;
}

std::string DumpFileText(const std::vector<ExpectedLine>& lines)
{
    std::string text;
    for (const auto& line : Select(lines, {LineKind::Dump}))
        text += line;
    return text;
}

}  // namespace qor::test
