// The print-location service answers each task of the SDK. The input is a whole HTTP answer (an
// input that does not start like a status line is the XML body of a "200 OK"), sent by a loopback
// stand-in to a task run by the task executor on its queue: the executor reads the status, the
// answer's XML header with the section parsers listening, handles the status (a redirect moves
// and stores the user) and ends the task. A malformed answer must end the task with one failure,
// never a crash, a hang or a second report.
#include "FuzzLoopbackServer.h"
#include "FuzzSupport.h"

#include "DirectoryXmlParser.h"
#include "ExecutionService.h"
#include "JobXmlParser.h"
#include "ServicesXmlParser.h"
#include "Task.h"
#include "TaskExecutor.h"
#include "UserStorageService.h"

#include "platform/Keychain.h"
#include "platform/OperationQueue.h"
#include "platform/Reachability.h"

#include <atomic>

namespace {

// Answers each request with the current answer and closes.
class SDKFuzzService
{
public:
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/msv/search").arg(m_peer.port()); }
    void setAnswer(const QByteArray &input) { m_peer.setAnswer(orviofuzz::httpAnswerFor(input, "text/xml")); }

private:
    orviofuzz::AnsweringHTTPPeer m_peer;
};

class SDKFuzzTask : public Task
{
public:
    QString url;
    std::atomic<int> cancelReports { 0 };
    std::optional<QString> getUrl() override { return url; }
    std::optional<QString> getHttpMethod() override { return QStringLiteral("GET"); }
    QList<std::shared_ptr<Parser>> getParsers() override
    {
        return { std::make_shared<DirectoryXmlParser>(), std::make_shared<ServicesXmlParser>(),
            std::make_shared<JobXmlParser>() };
    }
    void onCancelingTask() override { ++cancelReports; }
};

} // namespace

// Each input is a task run over a loopback request: fewer pseudo-random inputs in the ordinary
// test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 200;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    static platform::MemoryKeychainBackend keychain;
    static platform::ScopedKeychainBackend keychainScope(&keychain);
    static platform::ScopedReachabilitySource reachability(platform::ReachabilityFlag::Reachable);
    ExecutionService &service = ExecutionService::sharedExecutionService();
    service.setAppKey(QStringLiteral("2e7a16c4"));
    service.setAppVersion(QStringLiteral("1.0"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SDKFuzzService standIn;
    standIn.setAnswer(orviofuzz::bytes(data, size));
    UserStorageService::resetKeychain();
    auto user = std::make_shared<OVUser>();
    user->setEmailAddress(QStringLiteral("reader@example.org"));
    user->setHostname(QUrl(standIn.url()));
    user->setUserTag(QStringLiteral("TAG-1"));
    // Both kinds of account: an enterprise one is moved within its own service paths.
    user->setAccountType(size % 2 ? OVUser::EnterpriseAccount : OVUser::PublicAccount);
    UserStorageService::storeUser(user);

    auto executor = Task::taskExecutorForThisTask<SDKFuzzTask>();
    const auto task = std::static_pointer_cast<SDKFuzzTask>(executor->task());
    task->url = standIn.url();
    task->setUser(user->copy());
    ExecutionService::sharedExecutionService().searchQueue()->addOperation(executor);
    // The task's delegate calls wait for this thread: it keeps serving events until the end.
    // A run that never ends is a hang for the fuzzer's time-out.
    while (!executor->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (task->cancelReports > 1)
        __builtin_trap();
    orviofuzz::endInput();
    return 0;
}
