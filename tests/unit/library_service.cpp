#include "tests/unit/library_service.h"

#include <windows.h>

#include <memory>
#include <mutex>

#include "access/service_data.h"
#include "diag/text_encoding.h"
#include "diag/trace.h"
#include "link/channel_state.h"
#include "link/image_bytes.h"
#include "service/model/config_reader.h"
#include "service/model/tablet_model.h"
#include "tests/support/scratch.h"

namespace {

std::mutex g_traceLock;
std::vector<std::string> g_traceLines;

}  // namespace

// Stands in for the debugger output: the service core's threads trace too.
void WriteTraceLine(std::u16string_view text)
{
    const std::scoped_lock guard(g_traceLock);
    g_traceLines.push_back(qor::Utf16ToUtf8(text));
}

namespace qor::test {
namespace {

using service::Answer;
using service::Request;
using service::ServiceModel;

class ScriptedModel : public ServiceModel {
public:
    explicit ScriptedModel(AnswerFunction answer) : m_answer(std::move(answer)) {}
    Answer Handle(const Request& request) override { return m_answer(request); }

private:
    AnswerFunction m_answer;
};

// The model a test chose, behind the one the service was started with.
class SwitchableModel : public ServiceModel {
public:
    // The post function goes to the new model before the model is published, so no request can
    // reach a model that lacks it. A replaced model lives on until the last request using it has
    // returned.
    void Use(std::shared_ptr<ServiceModel> model)
    {
        const std::scoped_lock guard(m_lock);
        model->SetMessagePost(m_post);
        m_model = std::move(model);
    }
    // The call runs on a shared pointer taken under the lock but used outside it. A switch during
    // a request thus cannot destroy the model, and a slow answer does not block the switch.
    Answer Handle(const Request& request) override { return Current()->Handle(request); }
    void ClientGone(std::uint32_t client) override { Current()->ClientGone(client); }
    service::PenResult Feed(const service::PenSample& sample) override { return Current()->Feed(sample); }
    void SetMessagePost(MessagePost post) override
    {
        const std::scoped_lock guard(m_lock);
        // Kept as well as passed on, so that a model chosen later receives it from Use.
        m_post = std::move(post);
        if (m_model)
            m_model->SetMessagePost(m_post);
    }

private:
    std::shared_ptr<ServiceModel> Current()
    {
        const std::scoped_lock guard(m_lock);
        return m_model;
    }

    std::mutex m_lock;
    // Answers the requests that arrive before any test has chosen a model, such as the version
    // query at start-up.
    std::shared_ptr<ServiceModel> m_model = service::model::MakeDefaultModel();
    MessagePost m_post;
};

SwitchableModel* g_model = nullptr;
service::TabletService* g_service = nullptr;

class ServiceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        auto model = std::make_unique<SwitchableModel>();
        // The raw pointer is taken before ownership moves to the service; afterwards the local
        // pointer is empty.
        g_model = model.get();
        m_service = std::make_unique<service::TabletService>(service::ServiceOptions{}, std::move(model));
        ASSERT_EQ(m_service->Start(), service::StartResult::Started);
        g_service = m_service.get();
        // The version gate asks once per process: past it, each test sees only its own requests.
        // The library waits 100 ms for the service's ready signal, which a loaded machine may
        // miss: that fails the one request without a channel, and the next connects.
        std::uint8_t version[2];
        std::uint32_t read = GetTAAData(EParameterIDSpecVersion, sizeof version, version);
        // At most four more tries follow the first. Once the channel has a client, a short read is
        // not the missed ready signal, so the loop ends and the assertion below reports it.
        for (int attempt = 1; attempt < 5 && read != sizeof version && !qor::link::g_channel.hasClient; ++attempt)
            read = GetTAAData(EParameterIDSpecVersion, sizeof version, version);
        ASSERT_EQ(read, sizeof version);
        SetDebugTraceOn(true);
    }
    void TearDown() override { m_service.reset(); }

private:
    std::unique_ptr<service::TabletService> m_service;
};
// The initializer registers the environment before main runs. GoogleTest takes ownership of the
// object, so nothing here deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ServiceEnvironment);

}  // namespace

namespace {

// A set-up that cannot be read marks the test as failed but still yields the default model, so
// callers never receive null.
std::shared_ptr<service::ServiceModel> ModelOf(std::variant<service::model::ModelConfig, service::model::ConfigError> parsed,
                                               const std::string& name)
{
    if (const auto* error = std::get_if<service::model::ConfigError>(&parsed)) {
        ADD_FAILURE() << name << ": " << error->Text();
        return service::model::MakeDefaultModel();
    }
    return std::make_shared<service::model::TabletModel>(std::get<service::model::ModelConfig>(parsed));
}

}  // namespace

std::shared_ptr<service::ServiceModel> SetupModel(const std::string& fileName)
{
    return ModelOf(service::model::ReadConfigFile(Narrow(ServiceDirectory()) + "\\configs\\" + fileName), fileName);
}

void UseSetup(const std::string& fileName) { g_model->Use(SetupModel(fileName)); }

void UseSetupText(const std::string& text) { g_model->Use(ModelOf(service::model::ParseConfig(text), "set-up text")); }

void UseAnswers(AnswerFunction answer) { g_model->Use(std::make_shared<ScriptedModel>(std::move(answer))); }

service::TabletService& Service() { return *g_service; }

std::vector<service::RequestRecord> Requests()
{
    std::vector<service::RequestRecord> requests = g_service->Log().Records();
    // Filters a local copy; the service's own log keeps its Listen records.
    std::erase_if(requests,
                  [](const service::RequestRecord& record) { return record.request.command == ECommand::Listen; });
    return requests;
}

std::vector<std::string> TakeTraceLines()
{
    const std::scoped_lock guard(g_traceLock);
    std::vector<std::string> lines;
    // The swap empties the shared list in the same locked step that reads it, so a line written by
    // another thread is neither lost nor returned twice.
    lines.swap(g_traceLines);
    return lines;
}

std::uint32_t HeaderWord(const service::RequestRecord& record, std::size_t offset)
{
    // When no value can be read at the offset, this conspicuous number is returned, so a
    // comparison with an expected field fails visibly.
    return ReadLe<std::uint32_t>(record.header, offset).value_or(0xDEADBEEF);
}

namespace {

constexpr UINT kDrainMessage = WM_APP + 0x3FF;

// A window of this thread that only the drain's notifications reach.
HWND DrainWindow()
{
    static const HWND window =
        CreateWindowExW(0, L"STATIC", L"drain", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return window;
}

// Waits until the relay thread has delivered every notification an earlier test left queued:
// it takes them in order, so once a notification queued behind them has been posted, theirs have
// been (and their trace lines written).
void DrainNotifications()
{
    static std::uint32_t round = 0;
    const HWND window = DrainWindow();
    const std::uint32_t mark = ++round;
    const service::WindowMessage message{static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)),
                                         kDrainMessage, mark, 0};
    if (!g_service->Notify(GetCurrentProcessId(), message))
        return;  // no channel: nothing is queued for this process
    for (;;) {
        MSG posted;
        while (PeekMessageW(&posted, window, kDrainMessage, kDrainMessage, PM_REMOVE))
            if (posted.wParam == mark)
                return;
        // Only a relay thread that hangs keeps it away this long.
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 60000, QS_POSTMESSAGE) == WAIT_TIMEOUT) {
            ADD_FAILURE() << "the relay thread did not deliver the notifications left queued";
            return;
        }
    }
}

}  // namespace

void LibraryServiceTest::SetUp()
{
    DrainNotifications();
    g_model->Use(service::model::MakeDefaultModel());
    g_service->Faults().Clear();
    g_service->Log().Clear();
    TakeTraceLines();
}

// A fault that its test did not use up must not hit requests sent after the test.
void LibraryServiceTest::TearDown() { g_service->Faults().Clear(); }

}  // namespace qor::test
