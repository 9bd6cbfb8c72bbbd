/*
 * Holds what every task shares: the checks before a request, the base address and the hand-over to
 * the caller's delegate. The checks return no verdict; they record an error status and cancel the
 * executor, which looks for a cancellation after each of them.
 */
#include "Task.h"

#include "ExecutionService.h"
#include "HttpConnection.h"
#include "UserStorageService.h"

#include "platform/RunLoop.h"

#include <QtCore/QFileInfo>

#include <cstdlib>
#include <cxxabi.h>

Task::~Task() = default;

QString Task::getDirectoryNetworkAddress() const
{
    QString address = HttpConnection::getUserUrlString(m_user);
    HttpConnection::checkEnterpriseAddress(address, m_user);
    return address;
}

void Task::checkMandatoryConfig()
{
    const ExecutionService &service = ExecutionService::sharedExecutionService();
    if (service.appKey().isEmpty() || service.appVersion().isEmpty()) {
        setErrorStatus(TaskExecutor::MissingConfiguration);
        if (m_executor)
            m_executor->cancelTaskWithError(true);
    }
}

void Task::checkUserTag()
{
    if (m_ignoreUserCheck)
        return;
    // The store hands out a newly built object, so its values are copied into m_user and everyone
    // who shares that pointer sees them.
    const OVUserPtr stored = m_user ? UserStorageService::getUser(m_user) : nullptr;
    if (!stored) {
        setErrorStatus(TaskExecutor::UserNotStored);
        if (m_executor)
            m_executor->cancelTaskWithError(true);
        return;
    }
    // Every request goes out with what the store holds.
    m_user->setIsActivated(stored->isActivated());
    m_user->setHostname(stored->hostname());
    m_user->setUserTag(stored->userTag());
    m_user->setAuthenticationHeader(stored->authenticationHeader());
}

QString Task::taskName() const
{
    // Applied to a polymorphic object, typeid gives the run-time class, so a derived task gets its
    // own name here.
    const char *mangled = typeid(*this).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    // The demangler allocates its result with malloc; freeing null after a failure is harmless.
    std::free(demangled);
    return name;
}

std::optional<qint64> Task::getFileSize(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return std::nullopt;
    return info.size();
}

void Task::callTaskDelegate(const std::function<void()> &call)
{
    if (!call)
        return;
    // Waiting keeps alive whatever the call captured by reference from the task's stack.
    platform::RunLoop::main()->performAndWait(call);
}

OVUserPtr Task::delegateUser(const OVUserPtr &user)
{
    if (!user)
        return nullptr;
    OVUserPtr copy = user->copy();
    copy->clearSDKOnlyInformation();
    return copy;
}
