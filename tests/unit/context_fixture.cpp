#include "tests/unit/context_fixture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "link/event_packet.h"
#include "link/request_path.h"
#include "service/request_log.h"

namespace qor::test {

HCTX AsHCtx(std::uint32_t handle) { return reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(handle)); }

std::uint32_t CreateContext(std::uint32_t systemId)
{
    // The record goes out as the Create's data and is also the buffer the answer arrives in.
    std::uint8_t record[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    CEventPacket packet(sizeof record, record);
    packet.AddKey(EObjectIDTablet, systemId, 0).AddKey(EObjectIDTabletMgr, 0, 0).AddKey(EParameterIDActiveContext, 0, 0);
    packet.Command = ECommand::Create;
    packet.SetData(sizeof record, record);
    // An answer that is not exactly 8 bytes counts as a failure, and 0 stands for no context.
    if (SimpleTAAEventCall(packet) != sizeof record)
        return 0;
    // The handle is the first two bytes, low byte first: 01 10 reads as 0x1001, which is 4097.
    return static_cast<std::uint32_t>(record[0] | record[1] << 8);
}

std::vector<std::string> Wire()
{
    std::vector<std::string> lines;
    for (const service::RequestRecord& record : Requests()) {
        if (record.request.command == ECommand::Listen)
            continue;
        const std::string line = service::FormatRecord(record);
        const auto command = line.find("cmd=");
        // Keeps the text from "cmd=" up to, but without, " status=", so the outcome of a request
        // does not take part in comparisons.
        lines.push_back(line.substr(command, line.find(" status=") - command));
    }
    return lines;
}

std::vector<std::string> Steps()
{
    std::vector<std::string> steps;
    for (const service::RequestRecord& record : Requests()) {
        if (record.request.command == ECommand::Listen)
            continue;
        const std::string line = service::FormatRecord(record);
        // Skips the four characters of "cmd=", so the word up to the next space is the command's
        // name. The parameter comes from the request itself, giving "Set 29".
        const auto command = line.find("cmd=") + 4;
        steps.push_back(line.substr(command, line.find(' ', command) - command) + " " +
                        std::to_string(record.request.Parameter()));
    }
    return steps;
}

// Two digits a byte, high half first: 0xAF gives "AF". No bytes give an empty text here, not the
// "-" of the client programs' Hex.
std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes)
        text += std::string{kDigits[byte >> 4], kDigits[byte & 0x0F]};
    return text;
}

void UseSetupExcept(const std::string& fileName, OverrideFunction answer)
{
    std::shared_ptr<service::ServiceModel> model = SetupModel(fileName);
    // The lambda holds its own share of the model, which therefore lives as long as these answers
    // are in use.
    UseAnswers([model, answer](const service::Request& request) {
        // The test's answer is asked for first; a request it answers never reaches the model.
        if (std::optional<service::Answer> own = answer(request))
            return *own;
        return model->Handle(request);
    });
}

// Looks at the first key only, and checks for an empty chain before reading it. A tablet key whose
// mode is not 0 also gives −1.
std::int64_t TabletOf(const service::Request& request)
{
    return !request.chain.empty() && request.chain[0].identifier == EObjectIDTablet && request.chain[0].mode == 0
               ? static_cast<std::int64_t>(request.chain[0].value)
               : -1;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

LOGCONTEXTA SampleRecord()
{
    LOGCONTEXTA record = {};
    std::strcpy(record.lcName, "Sketch");
    record.lcOptions = CXO_SYSTEM | CXO_MESSAGES;
    record.lcMsgBase = WT_DEFBASE;
    record.lcDevice = 0;
    record.lcPktRate = 100;
    record.lcPktData = 0x05E7;
    record.lcPktMode = 0x0040;
    record.lcMoveMask = 0x0580;
    record.lcBtnDnMask = 0x7;
    record.lcBtnUpMask = 0x3;
    record.lcInOrgX = 10, record.lcInOrgY = 100, record.lcInOrgZ = 0;
    record.lcInExtX = 20000, record.lcInExtY = 1000, record.lcInExtZ = 0;
    record.lcOutOrgX = 5, record.lcOutOrgY = 6, record.lcOutOrgZ = 7;
    record.lcOutExtX = 1920, record.lcOutExtY = -1080, record.lcOutExtZ = 9;
    record.lcSensX = 0x10000, record.lcSensY = 0x10000, record.lcSensZ = 0x8000;
    record.lcSysMode = 1;
    record.lcSysOrgX = 0, record.lcSysOrgY = 0, record.lcSysExtX = 1920, record.lcSysExtY = 1080;
    record.lcSysSensX = 0x10000, record.lcSysSensY = 0x20000;
    record.lcLocks = 0x3;
    return record;
}

}  // namespace qor::test
