// tablet-sim.exe as a separate process: its "ready" line, its options, its command channel (pen
// input and stroke scripts among it), its request log file, and its run under the service
// control manager.
#include <windows.h>

#include <array>
#include <fstream>

#include "link/event_packet.h"
#include "link/queue_attachment.h"
#include "service/tablet_service.h"
#include "settings/settings_archive.h"
#include "settings/settings_containers.h"
#include "tests/service/service_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/service_registration.h"
#include "tests/support/scratch.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The program path is quoted because it may hold spaces. The arguments are appended as they are,
// so a caller quotes file names itself.
std::wstring Sim(const std::wstring& arguments)
{
    return L"\"" + SiblingProgram(L"tablet-sim.exe") + L"\" " + arguments;
}

// A tablet-sim that has said "ready".
struct RunningSim {
    explicit RunningSim(const std::wstring& arguments = L"") : process(Sim(arguments), false)
    {
        EXPECT_EQ(process.ReadLine(), "ready");
        // The test run's desktop is shared with tests that click and close windows of their own.
        EXPECT_EQ(process.Command("mouse off"), "ok");
    }
    ChildProcess process;
};

const std::vector<ChainKey> kTabletStatus = {{EObjectIDTablet, 0}, {EParameterIDTabletStatus}};

// Follows one sim from connection to shutdown: end of input makes it exit with 0, and the client
// still attached to it then gets Closed for its next request.
TEST(TabletSim, ServesAClientFromItsOwnProcessAndEndsWithItsInput)
{
    RunningSim sim;
    RawClient client;
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(client.BlockProcessId(), GetCurrentProcessId()) << "duplicated into the client by default";
    EXPECT_EQ(AskVersion(client).data, (Bytes{7, 5, 1, 5, 43}));
    EXPECT_EQ(sim.process.Command("clients"), "ok " + std::to_string(GetCurrentProcessId()));

    sim.process.CloseInput();
    EXPECT_EQ(sim.process.WaitForExit(), 0u);
    EXPECT_EQ(client.Receive(*MakeRequest(ECommand::Get, kTabletStatus), 10000), Outcome::Closed);
    // Its names went with it.
    service::TabletService next;
    // A service started in the test process itself can succeed only if the ended sim left none of
    // its named objects behind.
    EXPECT_EQ(next.Start(), service::StartResult::Started);
}

TEST(TabletSim, OptionsShapeTheHandshakeAndTheAnswers)
{
    // A version of three numbers keeps 5 and 43 as its last two, while five numbers replace them
    // as well. Without --data-size the area has 65536 bytes.
    const struct {
        const wchar_t* arguments;
        bool blockNamesTheSim;
        Bytes version;
        std::size_t areaSize;
    } cases[] = {
        {L"--own-handles", true, {7, 5, 1, 5, 43}, 65536},
        {L"--version 7.5.2", false, {7, 5, 2, 5, 43}, 65536},
        {L"--version 7.5.1.2.99 --data-size 4096", false, {7, 5, 1, 2, 99}, 4096},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(Narrow(entry.arguments));
        // A new sim for each row. Client and sim are destroyed at the end of the pass, client
        // first, so the next sim does not meet a running instance and exit with 1.
        RunningSim sim(entry.arguments);
        RawClient client;
        ASSERT_TRUE(client.Connect());
        EXPECT_EQ(client.BlockProcessId(), entry.blockNamesTheSim ? sim.process.Id() : GetCurrentProcessId());
        EXPECT_EQ(AskVersion(client).data, entry.version);
        EXPECT_EQ(client.Area().size(), entry.areaSize);
    }
}

TEST(TabletSim, RefusesBadOptionsAndASecondInstance)
{
    // These runs are not wrapped in RunningSim, since they end with code 2 and there is no "ready"
    // to wait for.
    for (const wchar_t* arguments : {L"--data-size 12", L"--version 7.5", L"--bogus"}) {
        ChildProcess bad(Sim(arguments), false);
        EXPECT_EQ(bad.WaitForExit(), 2u) << Narrow(arguments);
    }
    // The first sim has said "ready" before the second starts, so it is certain which of the two
    // is refused. Code 1 tells this refusal from the 2 of a bad option.
    RunningSim first;
    ChildProcess second(Sim(L""), false);
    EXPECT_EQ(second.WaitForExit(), 1u);
}

TEST(TabletSim, ServesTheSetUpOfItsConfigFileAndRefusesABadOne)
{
    {
        // The inner block ends this sim before the refused ones start, so their exit code depends
        // on the config argument alone.
        RunningSim sim(L"--config \"" + ProgramDirectory() + L"\\configs\\two-tablets.ini\"");
        RawClient client;
        ASSERT_TRUE(client.Connect());
        EXPECT_EQ(Ask(client, ECommand::Get, {{EObjectIDTablet, 1, kAddressByPosition}, {EParameterIDTabletSystemID}}).data,
                  (Bytes{7, 0}));
    }
    ScratchDirectory scratch;
    const std::wstring bad = scratch.Path(L"bad.ini");
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before a sim reads it.
    std::ofstream(Narrow(bad)) << "[tablet 1]\nx = 0 100\n";
    // A file with bad content, a file that does not exist and an option without its value end
    // alike, with code 2.
    for (const std::wstring& arguments : {L"--config \"" + bad + L"\"", std::wstring(L"--config no-such.ini"),
                                          std::wstring(L"--config")}) {
        ChildProcess refused(Sim(arguments), false);
        EXPECT_EQ(refused.WaitForExit(), 2u) << Narrow(arguments);
    }
}

TEST(TabletSim, CommandChannelNotifiesFaultsAndCloses)
{
    RunningSim sim;
    RawClient client;
    ASSERT_TRUE(client.Connect());
    const std::string pid = std::to_string(GetCurrentProcessId());

    // The numbers after the process ID are the window, the message, wParam and lParam. The -9
    // travels as a 32-bit word and is read back as 4294967296 - 9 = 0xFFFFFFF7.
    EXPECT_EQ(sim.process.Command("notify " + pid + " 0x10020 0x7FF0 7 -9"), "ok");
    // The sim signals this event when it has something for the client, so the Listen that follows
    // finds the notification waiting.
    ASSERT_EQ(WaitForSingleObject(client.Handle(channel::kServiceRequestOffset), 10000), WAIT_OBJECT_0);
    const Reply notification = Ask(client, ECommand::Listen, {});
    EXPECT_EQ(notification.chain, (std::vector<std::int32_t>{EObjectIDClientNotify, EParameterIDPostMessage}));
    const auto map = CSettingsMap::CastToMap(ReadFromASN1Binary(notification.data));
    ASSERT_TRUE(map);
    EXPECT_EQ(IntegerForKey(*map, "HWND", 0), 0x10020);
    EXPECT_EQ(IntegerForKey(*map, "LPARAM", 0), 0xFFFFFFF7);

    // 186 is the tablet status parameter and count=1 spends the fault on one answer: the first Get
    // fails with 0x99 and the second is normal again.
    EXPECT_EQ(sim.process.Command("fault status 0x99 count=1 param=186"), "ok");
    EXPECT_EQ(Ask(client, ECommand::Get, kTabletStatus).status, 0x99);
    EXPECT_EQ(Ask(client, ECommand::Get, kTabletStatus).status, 0);

    // The answer spoilt after it was packed: more than nine keys is no answer.
    EXPECT_EQ(sim.process.Command("fault keys 10 count=1"), "ok");
    EXPECT_EQ(Ask(client, ECommand::Get, kTabletStatus).outcome, Outcome::NotAnImage);
    // The status value is a single byte, so an answer shortened by one has no data left.
    EXPECT_EQ(sim.process.Command("fault short 1 count=1"), "ok");
    EXPECT_TRUE(Ask(client, ECommand::Get, kTabletStatus).data.empty());
    // Checks only that the command channel takes these forms; no request is sent while they are
    // set. "fault clear" comes last so that no fault outlives the loop.
    for (const char* right : {"fault garbage", "fault garbage 7 param=186", "fault long 4096", "fault blob-offset 0xFFFFFFF0",
                              "fault blob-size 65537", "fault descriptors 0", "fault image-size 0xFFFFFFFF",
                              "fault extra-packets 3", "fault packet-count 0xFFFF", "fault clear"})
        EXPECT_EQ(sim.process.Command(right), "ok") << right;

    // Just the "error " prefix is compared, so the wording after it may change without breaking
    // this test.
    for (const char* wrong : {"notify 1 2 3 4 5", "fault late", "fault nonsense", "close 0", "dance", "fault short",
                              "fault keys many"})
        EXPECT_EQ(sim.process.Command(wrong).rfind("error ", 0), 0u) << wrong;

    // Closing a client from the service side signals its closed event and drops it from the list,
    // so "clients" answers a bare "ok" without a process ID.
    EXPECT_EQ(sim.process.Command("close " + pid), "ok");
    EXPECT_EQ(WaitForSingleObject(client.Handle(channel::kClosedOffset), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(sim.process.Command("clients"), "ok");
}

TEST(TabletSim, CommandChannelReadsAndChangesModelValues)
{
    RunningSim sim;
    const struct {
        const char* command;
        const char* reply;
    } cases[] = {
        {"get 2/0/0,49/0/0", "ok C800"},
        {"get 2/3/0,29/0/0", nullptr},  // the name: checked by its start below
        {"set 2/0/0,186/0/0 00", "ok"},
        {"get 2/0/0,186/0/0", "ok 00"},
        {"set 2/0/0,49/0/0 6400", "error status 0x0802"},
        {"set 2/0/0,186/0/0 0000", "error status 0x0802"},
        {"get 2/0/9,186/0/0", "error status 0x0801"},
        {"get 2/0/0,9999/0/0", "error status 0x0801"},
        {"get 2/0/0", "error status 0x0801"},
        {"get 2/0/0,186/0", "error usage: get CHAIN"},
        {"get 2/0/0,,186/0/0", "error usage: get CHAIN"},
        {"get 2/6/\"pen,29/0/0", "error usage: get CHAIN"},
        {"get", "error usage: get CHAIN"},
        {"set 2/0/0,186/0/0 0", "error usage: set CHAIN HEX"},
        {"set 2/0/0,186/0/0 ZZ", "error usage: set CHAIN HEX"},
    };
    for (const auto& entry : cases) {
        const std::string reply = sim.process.Command(entry.command);
        if (entry.reply != nullptr)
            EXPECT_EQ(reply, entry.reply) << entry.command;
        else
            EXPECT_EQ(reply.rfind("ok 4F7276656C6120", 0), 0u) << entry.command << ": " << reply;
    }
    // The change is the model's own: a client sees it.
    RawClient client;
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(Ask(client, ECommand::Get, kTabletStatus).data, Bytes{0});
}

TEST(TabletSim, LogFileHasOneLinePerRequest)
{
    ScratchDirectory scratch;
    const std::wstring log = scratch.Path(L"requests.log");
    RunningSim sim(L"--log \"" + log + L"\"");
    RawClient client;
    ASSERT_TRUE(client.Connect());
    Ask(client, ECommand::Set, kTabletStatus, {0x2A});
    AskVersion(client);
    const std::string pid = std::to_string(GetCurrentProcessId());
    EXPECT_EQ(ReadWholeFile(log), "pid=" + pid + " cmd=Set keys=2/0/0,186/0/0 data=2A status=0x0000\n" +
                                      "pid=" + pid + " cmd=Get keys=1/0/0,219/0/0 data= status=0x0000\n");
}

// Reads a little-endian word: 01 02 00 00 gives 513. The top byte is cast before its shift, since
// a byte of 0x80 or more would otherwise reach the sign bit of an int. There is no bounds check,
// so offset + 3 must lie inside the bytes.
std::uint32_t WordAt(const Bytes& bytes, std::size_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// The window messages waiting for the client, as (message, wParam, lParam), until none is left.
std::vector<std::array<std::uint32_t, 3>> ListenAll(RawClient& client)
{
    // Each Listen takes one message, so the list keeps the order in which they were queued. Empty
    // data ends the loop, and so does data that is no settings map.
    std::vector<std::array<std::uint32_t, 3>> messages;
    for (;;) {
        const Reply reply = Ask(client, ECommand::Listen, {});
        const auto map = CSettingsMap::CastToMap(ReadFromASN1Binary(reply.data));
        if (reply.data.empty() || !map)
            return messages;
        messages.push_back({static_cast<std::uint32_t>(IntegerForKey(*map, "MSG", 0)),
                            static_cast<std::uint32_t>(IntegerForKey(*map, "WPARAM", 0)),
                            static_cast<std::uint32_t>(IntegerForKey(*map, "LPARAM", 0))});
    }
}

// The built-in tablet's (system ID 1) context manager.
const std::vector<ChainKey> kTabletManager = {{EObjectIDTablet, 0}, {EObjectIDTabletMgr}};

// Creates a context as the library does, disabled; answers its handle, 0 on failure.
std::uint32_t CreateContext(RawClient& client)
{
    std::vector<ChainKey> create = kTabletManager;
    create.push_back({EParameterIDActiveContext});
    const Reply made = Ask(client, ECommand::Create, create, Le32s({0x11, GetCurrentProcessId()}));
    if (made.data.size() != 8)
        return 0;
    return made.data[0] | made.data[1] << 8;
}

TEST(TabletSim, APlayedStrokeArrivesInTheContextsQueueWithItsMessages)
{
    RunningSim sim;
    RawClient client;
    ASSERT_TRUE(client.Connect());
    // A context on the built-in tablet (system ID 1), as the library opens one: created, given its
    // layout and window, enabled; its queue large enough for the stroke.
    const std::uint32_t handle = CreateContext(client);
    ASSERT_NE(handle, 0u);
    const auto onContext = [&](std::int32_t parameter) {
        std::vector<ChainKey> chain = kTabletManager;
        chain.push_back({EObjectIDContext, handle, kAddressByHandle});
        chain.push_back({parameter});
        return chain;
    };
    constexpr std::uint32_t kLayout = 0x0192;  // PK_STATUS, PK_SERIAL_NUMBER, PK_X, PK_Y
    constexpr std::uint32_t kMessages = 0x0004;  // CXO_MESSAGES
    constexpr std::uint32_t kWindow = 0x10020;
    EXPECT_EQ(Ask(client, ECommand::Set, onContext(EParameterIDPacketData), Le32s({kLayout})).status, 0);
    EXPECT_EQ(Ask(client, ECommand::Set, onContext(EParameterIDPlatformData), Le32s({kMessages | 0x7FF0u << 16, 0, kWindow, 0})).status, 0);
    EXPECT_EQ(Ask(client, ECommand::Set, onContext(EParameterIDStatus), {0, 0}).status, 0);
    const std::vector<ChainKey> queue = {{EObjectIDTAA}, {EObjectIDActiveContext, handle, kAddressByHandle}, {EParameterIDQueue}};
    std::vector<ChainKey> queueSize = queue;
    queueSize.back() = {EParameterIDRange};
    EXPECT_EQ(Ask(client, ECommand::Set, queueSize, {0, 1}).status, 0);
    ListenAll(client);

    // 110 ms at the tablet's 200 packets a second: 23 readings, the last out of range.
    ScratchDirectory scratch;
    const std::wstring script = scratch.Path(L"stroke.txt");
    std::ofstream(Narrow(script)) << "# down, across, up\n"
                                     "0   x=1000 y=1000 pressure=0\n"
                                     "50  x=6000 y=1000 pressure=4000 buttons=1\n"
                                     "100 x=6000 y=6000 pressure=0\n"
                                     "110 out\n";
    EXPECT_EQ(sim.process.Command("play " + Narrow(script)), "ok 23");

    Bytes read(kQueueRequestSize, 0);
    read[0] = static_cast<std::uint8_t>(kQueueRequestSize);
    read[12] = 100;  // wMaxPkts
    read[24] = 1;    // a buffer address, which makes the service attach the packets
    const Reply answer = Ask(client, ECommand::Get, queue, read);
    ASSERT_EQ(answer.status, 0);
    const Bytes packets = AttachedBlock(client.Area());
    ASSERT_EQ(packets.size(), 23u * 16);
    for (std::uint32_t n = 0; n < 23; ++n)
        EXPECT_EQ(WordAt(packets, n * 16 + 4), n + 1) << "serial of packet " << n;
    // The template maps the whole tablet (27941 positions high) onto itself, with y upwards from
    // the far edge of its area.
    EXPECT_EQ(Bytes(packets.begin(), packets.begin() + 16), Le32s({0, 1, 1000, 27940 - 1000}));
    EXPECT_EQ(Bytes(packets.begin() + 10 * 16, packets.begin() + 11 * 16), Le32s({0, 11, 6000, 27940 - 1000}));
    EXPECT_EQ(Bytes(packets.end() - 16, packets.end()), Le32s({1, 23, 6000, 27940 - 6000})) << "TPS_PROXIMITY";

    std::vector<std::array<std::uint32_t, 3>> expected = {{0x7FF5, handle, 0x10001}};
    for (std::uint32_t serial = 1; serial <= 23; ++serial)
        expected.push_back({0x7FF0, serial, handle});
    expected.push_back({0x7FF5, handle, 0});
    EXPECT_EQ(ListenAll(client), expected);

    for (const char* wrong : {"pen cursor=3", "pen tablet=9", "pen x=", "pen shake=1", "play no-such-file.txt"})
        EXPECT_EQ(sim.process.Command(wrong).rfind("error ", 0), 0u) << wrong;
    EXPECT_EQ(sim.process.Command("pen x=2000 y=2000"), "ok");
}

TEST(TabletSim, WaitContextAnswersOnceAContextIsEnabled)
{
    RunningSim sim;
    for (const char* wrong : {"wait-context", "wait-context soon", "wait-context 1 2 3", "wait-context 1 whose"})
        EXPECT_EQ(sim.process.Command(wrong), "error usage: wait-context MS [PID]") << wrong;
    EXPECT_EQ(sim.process.Command("wait-context 0"), "error no context enabled in 0 ms");

    // Made, as the library makes a context, disabled: not yet one that takes the pen.
    RawClient client;
    ASSERT_TRUE(client.Connect());
    const std::uint32_t handle = CreateContext(client);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(handle, 0x0801u) << "system ID 0, context 0";
    EXPECT_EQ(sim.process.Command("wait-context 0"), "error no context enabled in 0 ms");

    // Enabled while the command waits; asked again, it answers at once.
    const std::string expected = "ok 0x0801 " + std::to_string(GetCurrentProcessId());
    sim.process.Send("wait-context 60000");
    std::vector<ChainKey> status = kTabletManager;
    status.push_back({EObjectIDContext, handle, kAddressByHandle});
    status.push_back({EParameterIDStatus});
    ASSERT_EQ(Ask(client, ECommand::Set, status, {0, 0}).status, 0);
    EXPECT_EQ(sim.process.ReadLine(), expected);
    EXPECT_EQ(sim.process.Command("wait-context 0"), expected);

    // Asked for one process's context: this one's is found, another's is not there.
    EXPECT_EQ(sim.process.Command("wait-context 0 " + std::to_string(GetCurrentProcessId())), expected);
    EXPECT_EQ(sim.process.Command("wait-context 0 " + std::to_string(GetCurrentProcessId() + 4)),
              "error no context enabled in 0 ms");
}

// The service control manager's view of OTabletServiceQor, removed again at the end.
class RegisteredService {
public:
    // A failure at any step leaves m_service null, and the test checks Handle() before it uses the
    // service. A registration left by an earlier run is removed first, since CreateServiceW fails
    // on a name that exists.
    RegisteredService()
    {
        m_manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (m_manager == nullptr)
            return;
        RemoveStaleTabletService();
        // The manager starts the program with this command line, quoted path included.
        const std::wstring binary = Sim(L"--service");
        m_service = CreateServiceW(m_manager, L"OTabletServiceQor", L"OTabletServiceQor", SERVICE_ALL_ACCESS,
                                   SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                   binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    // Stops the service before deleting it, because Windows keeps a deleted service registered
    // until it has stopped and its handles are closed. The result of the stop request is ignored,
    // since the test may have stopped the service already.
    ~RegisteredService()
    {
        if (m_service != nullptr) {
            SERVICE_STATUS status{};
            ControlService(m_service, SERVICE_CONTROL_STOP, &status);
            WaitForState(SERVICE_STOPPED);
            DeleteService(m_service);
            CloseServiceHandle(m_service);
        }
        if (m_manager != nullptr)
            CloseServiceHandle(m_manager);
    }
    RegisteredService(const RegisteredService&) = delete;
    RegisteredService& operator=(const RegisteredService&) = delete;

    SC_HANDLE Handle() const { return m_service; }
    // Polls for up to 20 seconds, as starting and stopping go on after the call that asked for
    // them has returned. A failed query counts as not yet in that state.
    bool WaitForState(DWORD state) const
    {
        return WaitUntil([&] {
            SERVICE_STATUS status{};
            return QueryServiceStatus(m_service, &status) && status.dwCurrentState == state;
        }, 20000);
    }

private:
    SC_HANDLE m_manager = nullptr;
    SC_HANDLE m_service = nullptr;
};

TEST(TabletSim, RunsUnderTheServiceControlManager)
{
    RegisteredService service;
    ASSERT_NE(service.Handle(), nullptr) << "cannot register the service, error " << GetLastError();
    ASSERT_TRUE(StartServiceW(service.Handle(), 0, nullptr));
    ASSERT_TRUE(service.WaitForState(SERVICE_RUNNING));

    // Running means the named objects exist.
    RawClient client;
    ASSERT_TRUE(client.Connect());
    EXPECT_EQ(AskVersion(client).data, (Bytes{7, 5, 1, 5, 43}));

    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service.Handle(), SERVICE_CONTROL_STOP, &status));
    ASSERT_TRUE(service.WaitForState(SERVICE_STOPPED));
    // A client that is connected when the manager stops the service is told so through its closed
    // event.
    EXPECT_EQ(WaitForSingleObject(client.Handle(channel::kClosedOffset), 10000), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace qor::test
