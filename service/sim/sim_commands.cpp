#include "service/sim/sim_commands.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "service/sim/arguments.h"
#include "service/sim/chain_text.h"
#include "service/sim/sample_words.h"
#include "service/sim/stroke_player.h"
#include "service/sim/stroke_script.h"

namespace qor::sim {
namespace {

using service::Fault;
using service::FaultKind;
using service::TabletService;
using Words = std::span<const std::string_view>;

// Takes bare digit pairs without a prefix: "0A1F" gives the bytes 10 and 31, while "0A1" is
// refused for its odd length. Empty text is valid and gives an empty vector, so callers must test
// the optional and not the size.
std::optional<std::vector<std::uint8_t>> ParseHex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // The added prefix makes ParseNumber read the pair as hexadecimal, and the limit of 255 is
        // what makes the cast to a byte lossless.
        const auto byte = ParseNumber("0x" + std::string(text.substr(i, 2)), 255);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*byte));
    }
    return bytes;
}

std::string HexText(const std::vector<std::uint8_t>& bytes)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        // The high half goes first, so 60 becomes "3C", the order ParseHex reads back.
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::string StatusError(std::uint16_t status)
{
    // The text needs 20 characters with its terminator, since a 16-bit status never prints more
    // than four hex digits.
    char text[32];
    std::snprintf(text, sizeof text, "error status 0x%04x", status);
    return text;
}

std::string Reply(bool done, std::string_view failure) { return done ? "ok" : "error " + std::string(failure); }

std::string Notify(TabletService& service, Words args)
{
    if (args.size() != 5)
        return "error usage: notify PID HWND MSG WPARAM LPARAM";
    std::uint32_t numbers[5];
    // All five words are parsed before the service is called, so a bad one queues nothing and is
    // named in the error.
    for (std::size_t i = 0; i < 5; ++i) {
        const auto number = i == 0 ? ParseNumber(args[i]) : ParseWord(args[i]);
        if (!number)
            return "error not a number: " + std::string(args[i]);
        numbers[i] = *number;
    }
    return Reply(service.Notify(numbers[0], {numbers[1], numbers[2], numbers[3], numbers[4]}), "no such client");
}

std::string NotifyRaw(TabletService& service, Words args)
{
    // The count is tested inside each initializer so that a missing word is never indexed; a wrong
    // count and a bad value then end in the same usage error.
    const auto pid = args.size() == 2 ? ParseNumber(args[0]) : std::nullopt;
    const auto data = args.size() == 2 ? ParseHex(args[1]) : std::nullopt;
    if (!pid || !data)
        return "error usage: notify-raw PID HEX";
    return Reply(service.NotifyRaw(*pid, *data), "no such client");
}

std::string GetValue(TabletService& service, Words args)
{
    const auto chain = args.size() == 1 ? ParseChain(args[0]) : std::nullopt;
    if (!chain)
        return "error usage: get CHAIN";
    // This asks the model directly instead of going through a client's channel, so it works with
    // no client connected.
    const service::Answer answer = service.GetValue(*chain);
    if (answer.status != kStatusSuccess)
        return StatusError(answer.status);
    // A successful answer without data is a bare "ok", with no trailing space.
    return answer.data.empty() ? "ok" : "ok " + HexText(answer.data);
}

std::string SetValue(TabletService& service, Words args)
{
    const auto chain = args.size() == 2 ? ParseChain(args[0]) : std::nullopt;
    const auto data = args.size() == 2 ? ParseHex(args[1]) : std::nullopt;
    if (!chain || !data)
        return "error usage: set CHAIN HEX";
    const service::Answer answer = service.SetValue(*chain, *data);
    return answer.status == kStatusSuccess ? "ok" : StatusError(answer.status);
}

// The word after a fault's name that gives its value, unless it is a setting (name=value).
std::optional<std::string_view> TakeValue(Words& args)
{
    if (args.empty() || args.front().find('=') != std::string_view::npos)
        return std::nullopt;
    // The word is also removed from the caller's list, which leaves only name=value settings for
    // the loop in SetFault.
    const std::string_view value = args.front();
    args = args.subspan(1);
    return value;
}

// The value a fault kind takes after its name, into the fault; false when it is missing or bad.
bool ParseFaultValue(const TabletService& service, Fault& fault, Words& args)
{
    // Writes the field even on failure, as 0, so the result and not the field tells whether a
    // value was given. The cast goes to the field's own type, so the limit must fit that type, as
    // 0xFFFF does for the 16-bit status.
    const auto number = [&](std::uint32_t limit, auto& field) {
        const std::optional<std::string_view> word = TakeValue(args);
        const std::optional<std::uint32_t> value = word ? ParseNumber(*word, limit) : std::nullopt;
        field = static_cast<std::remove_reference_t<decltype(field)>>(value.value_or(0));
        return value.has_value();
    };
    switch (fault.kind) {
    case FaultKind::LateAnswer:
        return number(UINT32_MAX, fault.delayMs);
    case FaultKind::WrongSize:
        return number(UINT32_MAX, fault.size);
    case FaultKind::ErrorStatus:
        return number(0xFFFF, fault.status);
    case FaultKind::OtherVersion: {
        const std::optional<std::string_view> word = TakeValue(args);
        const std::optional<VersionRecord> version =
            word ? ParseVersion(*word, service.Options().version) : std::nullopt;
        fault.version = version.value_or(VersionRecord{});
        return version.has_value();
    }
    case FaultKind::GarbageData: {
        // The seed is optional: the same garbage each time without one.
        if (args.empty() || args.front().find('=') != std::string_view::npos)
            return true;
        return number(UINT32_MAX, fault.amount);
    }
    case FaultKind::ShortData:
    case FaultKind::LongData:
    case FaultKind::BlobOffset:
    case FaultKind::BlobSize:
    case FaultKind::DescriptorCount:
    case FaultKind::KeyCount:
    case FaultKind::ImageSize:
    case FaultKind::ExtraPackets:
    case FaultKind::PacketCount:
        return number(UINT32_MAX, fault.amount);
    // Kinds that take no value leave the words alone. A stray word such as the 5 in "no-answer 5"
    // then reaches the settings loop and is refused there as an unknown setting.
    default:
        return true;
    }
}

std::string SetFault(TabletService& service, Words args)
{
    if (args.size() == 1 && args[0] == "clear") {
        service.Faults().Clear();
        return "ok";
    }
    const service::FaultName* named = nullptr;
    for (const service::FaultName& entry : service::kFaultNames) {
        // With no words at all nothing matches and the usage error follows, which also guarantees
        // that there is a first word to strip further down.
        if (!args.empty() && entry.name == args[0])
            named = &entry;
    }
    if (named == nullptr)
        return "error usage: fault NAME [VALUE] [count=N] [param=ID], or fault clear";
    Fault fault{named->kind};
    args = args.subspan(1);
    if (!ParseFaultValue(service, fault, args))
        return "error fault " + std::string(named->name) + " needs a value";
    for (const std::string_view setting : args) {
        const std::size_t equals = setting.find('=');
        const std::string_view name = setting.substr(0, equals);
        // The largest value stands for "no number here", so "count", "count=" followed by a bad
        // number and count=4294967295 are all refused. For param it fails the identifier limit by
        // itself.
        const std::uint32_t invalid = UINT32_MAX;
        const std::uint32_t value =
            equals == std::string_view::npos ? invalid : ParseNumber(setting.substr(equals + 1)).value_or(invalid);
        if (name == "count" && value != invalid)
            fault.count = value;
        else if (name == "param" && value < static_cast<std::uint32_t>(kIdentifierLimit))
            fault.parameter = static_cast<std::int32_t>(value);
        else
            return "error unknown fault setting " + std::string(setting);
    }
    // Reached only when every setting was accepted, so a refused command never leaves a half-built
    // fault behind. A setting given twice keeps its last value.
    service.Faults().Add(fault);
    return "ok";
}

std::string Close(TabletService& service, Words args)
{
    const auto pid = args.size() == 1 ? ParseNumber(args[0]) : std::nullopt;
    if (!pid)
        return "error usage: close PID";
    return Reply(service.CloseChannel(*pid), "no such client");
}

std::string Clients(TabletService& service, Words args)
{
    // With clients 12 and 40 the reply is "ok 12 40", in ascending order because the service keeps
    // them in a map; with none it is just "ok".
    std::string reply = "ok";
    for (const std::uint32_t pid : service.Clients())
        reply += " " + std::to_string(pid);
    return reply;
}

std::string PenReply(service::PenResult result)
{
    switch (result) {
    case service::PenResult::Delivered:
        return "ok";
    case service::PenResult::NoTablet:
        return "error no such tablet";
    case service::PenResult::NoCursor:
        return "error no such cursor";
    case service::PenResult::TabletOff:
        return "error the tablet is off";
    }
    return "error";
}

// A reading the service refuses leaves the last one as it was.
std::string Pen(CommandChannel::Session& session, Words args)
{
    // The words are applied to a copy, so an error in the middle of the line cannot leave the
    // session with half a reading.
    service::PenSample sample = session.pen;
    // Without a time of its own the reading is stamped with the current tick count by
    // TabletService::Pen.
    sample.time.reset();
    if (const auto error = ApplySampleWords(sample, args))
        return "error " + *error;
    const service::PenResult result = session.service.Pen(sample);
    if (result == service::PenResult::Delivered)
        session.pen = sample;
    return PenReply(result);
}

std::string Play(CommandChannel::Session& session, Words args)
{
    if (args.size() != 1)
        return "error usage: play FILE";
    std::ifstream file{std::string(args[0]), std::ios::binary};
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Stream buffer iterators do not touch the stream's state, so after the read this still
    // reports a file that failed to open. An empty file passes here and is refused by ParseStroke,
    // which wants at least one reading.
    if (!file)
        return "error cannot read " + std::string(args[0]);
    const auto script = ParseStroke(text);
    if (const auto* error = std::get_if<std::string>(&script))
        return "error " + *error;
    // Blocks until the stroke has ended or a reading is refused, so the reply comes only then. The
    // readings come from the script alone and leave the session's last pen reading unchanged.
    const PlayOutcome outcome = PlayStroke(session.service, std::get<StrokeScript>(script));
    const std::string reply = PenReply(outcome.result);
    // The count is given only for a complete play; a stroke stopped halfway returns just the
    // reason.
    return outcome.result == service::PenResult::Delivered ? reply + " " + std::to_string(outcome.readings) : reply;
}

std::string WaitContext(TabletService& service, Words args)
{
    const auto withinMs = args.size() == 1 || args.size() == 2 ? ParseNumber(args[0]) : std::nullopt;
    const auto owner = args.size() == 2 ? ParseNumber(args[1]) : std::nullopt;
    if (!withinMs || (args.size() == 2 && !owner))
        return "error usage: wait-context MS [PID]";
    const std::optional<service::EnabledContext> context = service.Model().WaitForEnabledContext(*withinMs, owner);
    if (!context)
        return "error no context enabled in " + std::to_string(*withinMs) + " ms";
    char reply[48];
    std::snprintf(reply, sizeof reply, "ok 0x%04X %u", static_cast<unsigned>(context->handle),
                  static_cast<unsigned>(context->owner));
    return reply;
}

// The pen's hold on the system pointer: the interface root's EParameterIDSetSendWintabToMouse,
// which the library's mouse-data call sets too.
std::string Mouse(TabletService& service, Words args)
{
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
        return "error usage: mouse on|off";
    const service::KeyChain chain = {{0, EObjectIDTAA, 0, {}}, {0, EParameterIDSetSendWintabToMouse, 0, {}}};
    const service::Answer answer = service.SetValue(chain, {static_cast<std::uint8_t>(args[0] == "on" ? 1 : 0)});
    return answer.status == kStatusSuccess ? "ok" : StatusError(answer.status);
}

// The commands that only need the service.
template <std::string (*Run)(TabletService&, Words)>
std::string OnService(CommandChannel::Session& session, Words args)
{
    // The wrapped function is a template argument, so each instance is a plain function with the
    // signature the table stores.
    return Run(session.service, args);
}

struct Command {
    std::string_view name;
    std::string (*run)(CommandChannel::Session&, Words);
};

constexpr Command kCommands[] = {
    {"notify", OnService<Notify>}, {"notify-raw", OnService<NotifyRaw>}, {"fault", OnService<SetFault>},
    {"close", OnService<Close>},   {"clients", OnService<Clients>},      {"get", OnService<GetValue>},
    {"set", OnService<SetValue>},  {"pen", Pen},                         {"play", Play},
    {"wait-context", OnService<WaitContext>}, {"mouse", OnService<Mouse>},
};

}  // namespace

std::string CommandChannel::Run(std::string_view line)
{
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty())
        return "error empty command";
    for (const Command& command : kCommands) {
        // The list is known not to be empty here, so dropping the name is valid; a command given
        // alone gets an empty span.
        if (command.name == words[0])
            return command.run(m_session, Words(words).subspan(1));
    }
    return "error unknown command " + std::string(words[0]);
}

}  // namespace qor::sim
