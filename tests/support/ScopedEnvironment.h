#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

namespace testsupport {

// An environment variable set for the processes a test starts; the earlier value comes back at
// the end of the scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// The SNMP wait of the command-line tools, shortened for a printer that answers nothing.
inline constexpr char kSNMPRetryVariable[] = "ORVIO_SNMP_RETRY_MILLISECONDS";

} // namespace testsupport
