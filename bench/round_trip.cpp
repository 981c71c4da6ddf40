/*
 * Times a message's trip to a second process and back through named shared memory and a pair of
 * auto-reset events. The parent creates the objects, starts the partner and lends its caller a
 * closure that makes one exchange; the partner opens the same objects by the parent's process id
 * and echoes until told to quit. The objects have to exist before the partner starts, because it
 * opens them and never creates them. Each side writes its bytes before it sets its event, so the
 * other never wakes to a half-written message.
 */
#include "bench/round_trip.h"

#include <array>
#include <cstring>
#include <numeric>

#include "bench/measure.h"
#include "bench/partner.h"

namespace qor::bench {
namespace {

using service::MappedView;
using service::UniqueHandle;

// The area's regions must not overlap: the message takes bytes 0 to 299, its echo 512 to 811, and
// the quit byte is at 1024.
constexpr std::uint32_t kAreaSize = 4096;
constexpr std::uint32_t kMessageBytes = 300;  // about what a request image takes
constexpr std::uint32_t kEchoOffset = 512;    // where the partner copies the message back
constexpr std::uint32_t kQuitOffset = 1024;   // a non-zero byte here ends the partner
constexpr DWORD kEchoTimeoutMs = 3000;

struct EchoObjects {
    UniqueHandle mapping;
    UniqueHandle message;  // set by the parent: a message waits in the area
    UniqueHandle echo;     // set by the partner: the message is copied back
    MappedView view;

    bool Ready() const { return mapping && message && echo && view; }
};

// A new page-file mapping is zero-filled, so the quit byte starts clear. Both events are
// auto-reset and start unset: one SetEvent releases one wait.
EchoObjects CreateEchoObjects(std::uint32_t parentPid)
{
    const auto name = [parentPid](const char* object) { return SharedObjectName(parentPid, object); };
    EchoObjects objects;
    objects.mapping = UniqueHandle(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kAreaSize, name("echo-area").c_str()));
    objects.message = UniqueHandle(CreateEventA(nullptr, FALSE, FALSE, name("echo-message").c_str()));
    objects.echo = UniqueHandle(CreateEventA(nullptr, FALSE, FALSE, name("echo-answer").c_str()));
    objects.view = MappedView(objects.mapping.Get(), kAreaSize);
    return objects;
}

EchoObjects OpenEchoObjects(std::uint32_t parentPid)
{
    const auto name = [parentPid](const char* object) { return SharedObjectName(parentPid, object); };
    EchoObjects objects;
    objects.mapping = UniqueHandle(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name("echo-area").c_str()));
    objects.message = UniqueHandle(OpenEventA(EVENT_ALL_ACCESS, FALSE, name("echo-message").c_str()));
    objects.echo = UniqueHandle(OpenEventA(EVENT_ALL_ACCESS, FALSE, name("echo-answer").c_str()));
    objects.view = MappedView(objects.mapping.Get(), kAreaSize);
    return objects;
}

}  // namespace

bool WithRoundTrip(const std::function<bool(const std::function<bool()>& roundTrip)>& measure)
{
    const EchoObjects objects = CreateEchoObjects(GetCurrentProcessId());
    if (!objects.Ready())
        return false;
    const Partner partner = Partner::Start(kEchoRole);
    if (!partner)
        return false;

    std::uint8_t* const area = objects.view.Data();
    std::array<std::uint8_t, kMessageBytes> message;
    std::iota(message.begin(), message.end(), std::uint8_t{0});
    // With the partner's process as the second handle, a partner that dies ends the wait at once
    // as WAIT_OBJECT_0 + 1 instead of after the timeout.
    const HANDLE waits[] = {objects.echo.Get(), partner.Process()};
    const auto roundTrip = [&] {
        // The byte runs 1, 2, up to 255, then wraps to 0, so the previous echo left in the area
        // fails the comparison.
        ++message[0];  // each echo has to be a fresh copy
        std::memcpy(area, message.data(), kMessageBytes);
        SetEvent(objects.message.Get());
        return WaitForMultipleObjects(2, waits, FALSE, kEchoTimeoutMs) == WAIT_OBJECT_0 &&
               std::memcmp(area + kEchoOffset, message.data(), kMessageBytes) == 0;
    };
    const bool measured = measure(roundTrip);

    // The partner waits without a timeout, so the quit byte needs the message event to be noticed.
    // This runs after a failed measurement too.
    area[kQuitOffset] = 1;
    SetEvent(objects.message.Get());
    return partner.ExitCode(kEchoTimeoutMs) == 0 && measured;
}

std::optional<double> MeasureRoundTrip()
{
    std::optional<double> nanoseconds;
    const bool measured = WithRoundTrip([&](const std::function<bool()>& roundTrip) {
        nanoseconds = NanosecondsPerCall(roundTrip);
        return nanoseconds.has_value();
    });
    // A time already taken is dropped when the partner did not end with exit code 0.
    return measured ? nanoseconds : std::nullopt;
}

int RunEchoPartner(std::uint32_t parentPid)
{
    const UniqueHandle parent = OpenParent(parentPid);
    const EchoObjects objects = OpenEchoObjects(parentPid);
    if (!parent || !objects.Ready())
        return 2;
    std::uint8_t* const area = objects.view.Data();
    const HANDLE waits[] = {objects.message.Get(), parent.Get()};
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        // Checked before the copy, since quitting arrives through the same event as a message.
        if (area[kQuitOffset] != 0)
            return 0;
        std::memcpy(area + kEchoOffset, area, kMessageBytes);
        SetEvent(objects.echo.Get());
    }
    return 1;  // the parent is gone
}

}  // namespace qor::bench
