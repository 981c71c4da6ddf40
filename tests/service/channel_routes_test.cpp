// Two channels of one process, as two copies of the library in one application hold them: each
// hears the messages of its own windows. A model of the test's own posts a message to the window
// a Set names, back to the process that sent it, or when the test says, as pen input would.
#include <cstring>

#include "link/event_packet.h"
#include "tests/service/service_fixture.h"

namespace qor::test {
namespace {

using service::Answer;
using service::Request;
using service::WindowMessage;

constexpr std::uint32_t kMessage = 0x7FF0;

class PostingModel : public service::ServiceModel {
public:
    Answer Handle(const Request& request) override
    {
        std::uint32_t window = 0;
        if (request.command == ECommand::Set && request.data.size() == sizeof window) {
            std::memcpy(&window, request.data.data(), sizeof window);
            m_post(request.client, WindowMessage{window, kMessage, 0, 0});
        }
        return {};
    }
    void SetMessagePost(MessagePost post) override { m_post = std::move(post); }
    // A message no request raised.
    void Raise(std::uint32_t pid, std::uint32_t window) { m_post(pid, WindowMessage{window, kMessage, 1, 0}); }

private:
    MessagePost m_post;
};

enum class Cause { RequestOfFirst, RequestOfSecond, NoRequest };

struct Step {
    const char* name;
    Cause cause;
    std::uint32_t window;
    bool toFirst;  // else to the second channel
};

constexpr std::uint32_t kFirstWindow = 0x1111, kSecondWindow = 0x2222, kUnknownWindow = 0x3333;

// In order: each channel's own request ties its window to it, and then the window's messages
// follow it whoever raises them; a window no request named goes to the newest channel.
constexpr Step kSteps[] = {
    {"the first channel's request", Cause::RequestOfFirst, kFirstWindow, true},
    {"the second channel's request", Cause::RequestOfSecond, kSecondWindow, false},
    {"pen input for the first window", Cause::NoRequest, kFirstWindow, true},
    {"pen input for the second window", Cause::NoRequest, kSecondWindow, false},
    {"the second channel's request for the first window", Cause::RequestOfSecond, kFirstWindow, true},
    {"the first channel's request for the second window", Cause::RequestOfFirst, kSecondWindow, false},
    {"a window no request named", Cause::NoRequest, kUnknownWindow, false},
};

bool Signalled(RawClient& client)
{
    return WaitForSingleObject(client.Handle(channel::kServiceRequestOffset), 0) == WAIT_OBJECT_0;
}

class TwoChannels : public ServiceTest {
protected:
    void SetUp() override
    {
        auto model = std::make_unique<PostingModel>();
        m_model = model.get();
        Restart({}, std::move(model));
        ASSERT_TRUE(m_first.Connect());
        ASSERT_TRUE(m_second.Connect());
    }

    void Post(Cause cause, std::uint32_t window)
    {
        if (cause == Cause::NoRequest)
            m_model->Raise(GetCurrentProcessId(), window);
        else
            Ask(cause == Cause::RequestOfFirst ? m_first : m_second, ECommand::Set, {{EObjectIDSystem}},
                Le32s({window}));
    }

    PostingModel* m_model = nullptr;
    RawClient m_first, m_second;
};

TEST_F(TwoChannels, EachChannelOfAProcessHearsItsOwnWindows)
{
    const std::uint32_t self = GetCurrentProcessId();
    ASSERT_EQ(Service().Clients(), (std::vector<std::uint32_t>{self, self}));
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        Post(step.cause, step.window);
        EXPECT_EQ(Signalled(m_first), step.toFirst);
        EXPECT_EQ(Signalled(m_second), !step.toFirst);
    }
    const Reply heard = Ask(m_first, ECommand::Listen, {});
    EXPECT_EQ(heard.chain, (std::vector<std::int32_t>{EObjectIDClientNotify, EParameterIDPostMessage}));
    EXPECT_FALSE(heard.data.empty());
}

TEST_F(TwoChannels, AWindowWhoseChannelWentFollowsTheOtherChannel)
{
    const std::uint32_t self = GetCurrentProcessId();
    Post(Cause::RequestOfFirst, kFirstWindow);
    ASSERT_TRUE(Signalled(m_first));
    m_first.Close();
    ASSERT_TRUE(WaitUntil([&] { return Service().Clients() == std::vector<std::uint32_t>{self}; }));
    Post(Cause::NoRequest, kFirstWindow);
    EXPECT_TRUE(Signalled(m_second));
    m_second.Close();
    ASSERT_TRUE(WaitUntil([&] { return Service().Clients().empty(); }));
    EXPECT_FALSE(Service().Notify(self, WindowMessage{kFirstWindow, kMessage, 0, 0})) << "no channel left";
}

}  // namespace
}  // namespace qor::test
