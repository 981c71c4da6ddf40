// The request path and the relay thread in one process with the service core on its own
// threads: real named objects, a real channel, real images.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/channel_state.h"
#include "link/event_packet.h"
#include "link/request_path.h"
#include "service/tablet_service.h"

namespace {

using qor::service::Fault;
using qor::service::TabletService;

// One service for the whole program: the library's channel and latches last as long as the
// process, as they do in an application.
TabletService* g_service = nullptr;

class ServiceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_service = std::make_unique<TabletService>();
        ASSERT_EQ(m_service->Start(), qor::service::StartResult::Started);
        g_service = m_service.get();
    }
    void TearDown() override { m_service.reset(); }

private:
    std::unique_ptr<TabletService> m_service;
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ServiceEnvironment);

class RequestPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_service->Faults().Clear();
        ASSERT_NE(OemCodeRequestConnecting(), 0xFFFFu) << "a channel to start from";
        g_service->Log().Clear();
    }
    void TearDown() override { g_service->Faults().Clear(); }

    static uint32_t OemCodeRequest()
    {
        CEventPacket packet;
        packet.Command = ECommand::Get;
        packet.AddKey(EObjectIDTablet, 0, 0).AddKey(EParameterIDFirmwareOEMCode, 0, 0);
        return SimpleTAAEventCall(packet);
    }
    // A request that may have to connect first. The library waits 100 ms for the service's ready
    // signal, which a loaded machine may miss: that fails the one request, and the next connects.
    static uint32_t OemCodeRequestConnecting()
    {
        uint32_t code = OemCodeRequest();
        for (int attempt = 1; attempt < 5 && code == 0xFFFFu && Generation() == 0; ++attempt)
            code = OemCodeRequest();
        return code;
    }
    static uint32_t Generation()
    {
        SemaphorePtr lock = qor::link::g_channelLock;
        StSemaphoreLock guard(lock);
        return qor::link::g_channel.client ? qor::link::g_channel.generation.load() : 0u;
    }
};

TEST_F(RequestPath, AnswersTheDataSizeAndRefusesBadAnswers)
{
    EXPECT_EQ(OemCodeRequest(), 1u);
    g_service->Faults().Add(Fault::Status(0x801).Times(1));
    EXPECT_EQ(OemCodeRequest(), 0xFFFFu);
    g_service->Faults().Add(Fault::Corrupt().Times(1));
    EXPECT_EQ(OemCodeRequest(), 0xFFFFu) << "an answer that is not an image is no success";
    EXPECT_EQ(OemCodeRequest(), 1u) << "the channel survives both";
}

TEST_F(RequestPath, ARequestTooLargeForTheAreaGoesWithoutItsData)
{
    std::vector<uint8_t> data(200000, 0x5A);
    CEventPacket packet;
    packet.Command = ECommand::Set;
    packet.AddKey(EObjectIDTablet, 9, 0).AddKey(EParameterIDFirmwareOEMCode, 0, 0);
    packet.SetData(static_cast<uint32_t>(data.size()), data.data());
    ActualTAAEventCall(packet, false);
    const auto records = g_service->Log().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].request.data.empty());
}

TEST_F(RequestPath, RawExchangeReportsTheAreaAndRefusesLargerImages)
{
    EXPECT_EQ(RawTAAEventCall(nullptr, 0, false), g_service->Options().dataSize);
    std::vector<uint8_t> image(g_service->Options().dataSize + 1);
    EXPECT_EQ(RawTAAEventCall(image.data(), static_cast<uint32_t>(image.size()), false), 0u);
    EXPECT_TRUE(g_service->Log().Records().empty());
}

TEST_F(RequestPath, QuitEventEndsTheRelayThreadAndTheChannelStaysUsable)
{
    HANDLE relay = qor::link::g_channel.relayThread;
    ASSERT_NE(relay, nullptr);
    SetEvent(qor::link::g_channel.quitEvent);
    EXPECT_EQ(WaitForSingleObject(relay, 10000), WAIT_OBJECT_0);
    const uint32_t generation = Generation();
    EXPECT_EQ(OemCodeRequest(), 1u);
    EXPECT_EQ(Generation(), generation);
    // Leave a channel with a relay thread for the tests after this one.
    g_service->CloseChannel(GetCurrentProcessId());
    OemCodeRequest();
}

// The teardown after a timeout must finish even while the relay thread waits for the channel
// lock to fetch a notification that arrived during the dead exchange.
TEST_F(RequestPath, ATimeoutTeardownFinishesWhileTheRelayThreadWaitsForTheLock)
{
    const uint32_t before = Generation();
    g_service->Faults().Add(Fault::NoAnswer().ForParameter(EParameterIDFirmwareOEMCode).Times(1));
    std::thread notifier([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        g_service->Notify(GetCurrentProcessId(), {0, 0, 0, 0});
    });
    EXPECT_EQ(OemCodeRequest(), 0xFFFFu);
    notifier.join();
    EXPECT_EQ(Generation(), 0u) << "no channel until the next request";
    EXPECT_EQ(OemCodeRequestConnecting(), 1u);
    EXPECT_NE(Generation(), before);
}

class RelayedMessages : public RequestPath {
protected:
    void SetUp() override
    {
        RequestPath::SetUp();
        m_window = CreateWindowA("STATIC", "relay", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        RequestPath::TearDown();
    }
    uint32_t Window() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_window)); }
    // The next message posted to the window, whatever its number (a post of message 0 counts
    // too); none when nothing arrives for seconds.
    std::optional<MSG> NextMessage()
    {
        for (;;) {
            MSG message;
            if (PeekMessageA(&message, m_window, 0, 0, PM_REMOVE))
                return message;
            if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 20000, QS_POSTMESSAGE) != WAIT_OBJECT_0)
                return std::nullopt;
        }
    }
    HWND m_window = nullptr;
};

TEST_F(RelayedMessages, BothFormsOfTheMapArePosted)
{
    ASSERT_TRUE(g_service->NotifyInProcess(GetCurrentProcessId(), {Window(), WM_USER + 5, 11, 22}));
    auto message = NextMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, WM_USER + 5u);
    EXPECT_EQ(message->wParam, 11u);
    EXPECT_EQ(message->lParam, 22);
    ASSERT_TRUE(g_service->Notify(GetCurrentProcessId(), {Window(), WM_USER + 6, 33, 0xFFFFFFFF}));
    message = NextMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, WM_USER + 6u);
    EXPECT_EQ(message->lParam, -1);
}

TEST_F(RelayedMessages, MapsWithoutWindowOrMessageAndForeignReferencesAreDropped)
{
    ASSERT_TRUE(g_service->NotifyInProcess(GetCurrentProcessId(), {Window(), 0, 1, 1}));
    ASSERT_TRUE(g_service->NotifyRaw(GetCurrentProcessId(), {0x10, 0, 0, 0, 1, 0, 0, 0}));
    ASSERT_TRUE(g_service->NotifyRaw(GetCurrentProcessId(), {1, 2, 3, 4}));
    ASSERT_TRUE(g_service->Notify(GetCurrentProcessId(), {Window(), WM_USER + 9, 0, 0}));
    const auto message = NextMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, WM_USER + 9u) << "the earlier notifications posted nothing";
}

}  // namespace
