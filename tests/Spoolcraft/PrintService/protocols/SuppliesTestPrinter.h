#pragma once

// A printer for the supplies loaders: a real snmpd serving Printer MIB supply rows and the
// maker's management-language supply objects, and a recorder of loader answers.

#include "GBSNMPService.h"
#include "GBStatusProvider.h"
#include "GBSuppliesState.h"

#include "SnmpAgent.h"

#include "TestSupport.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

namespace suppliestest {

struct Row
{
    const char *description;
    int type;
    const char *capacity; // text, so a row can carry a value of the wrong type
    const char *level;
};

inline void addPrinterMIBRows(testsupport::SnmpAgent &agent, const QList<Row> &rows)
{
    const QString entry = QStringLiteral("1.3.6.1.2.1.43.11.1.1");
    auto number = [](const char *text) {
        bool ok = false;
        QString(QString::fromLatin1(text)).toLongLong(&ok);
        return ok ? QStringLiteral("integer") : QStringLiteral("octet_str");
    };
    for (int i = 0; i < rows.size(); ++i) {
        const QString index = QStringLiteral(".1.%1").arg(i + 1);
        agent.addValue(entry + QStringLiteral(".5") + index, QStringLiteral("integer"), QString::number(rows[i].type));
        agent.addValue(entry + QStringLiteral(".6") + index, QStringLiteral("octet_str"),
            QString::fromLatin1(rows[i].description));
        agent.addValue(
            entry + QStringLiteral(".8") + index, number(rows[i].capacity), QString::fromLatin1(rows[i].capacity));
        agent.addValue(entry + QStringLiteral(".9") + index, number(rows[i].level), QString::fromLatin1(rows[i].level));
    }
}

// Supply N of the management language: a level (number or text) and a colour mask in hex.
inline void addManagementLanguageSupply(
    testsupport::SnmpAgent &agent, int n, const QString &levelType, const QString &level, const QString &maskHex)
{
    const QString base = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.4.2.1.4.1.5.4.%1").arg(n);
    agent.addValue(base + QStringLiteral(".1.0"), levelType, level);
    agent.addValue(base + QStringLiteral(".26.0"), QStringLiteral("octet_str"), maskHex);
}

struct Answer
{
    GBStatusProvider *provider;
    QVariant value;
    QString key;
    platform::ErrorPtr error;
};

struct Recorder : GBStatusProviderDelegate
{
    QList<Answer> answers;
    void statusProvider(
        GBStatusProvider *provider, const QVariant &value, const QString &key, const platform::ErrorPtr &error) override
    {
        answers.append({ provider, value, key, error });
    }
};

inline QStringList supplyNames(const QVariant &value)
{
    QStringList names;
    if (const auto state = value.value<GBSuppliesStatePtr>()) {
        for (const auto &info : state->levelsInfo())
            names << info->supplyName();
    }
    return names;
}

inline std::string joined(const QStringList &list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

inline QList<KRIPAddressPtr> loopback()
{
    return { KRIPAddress::addressWithString(QStringLiteral("127.0.0.1"), 0) };
}

// Points the thread's service at the agent and closes it at the end of the test.
struct ThreadServiceForAgent
{
    explicit ThreadServiceForAgent(quint16 port)
    {
        GBSNMPService::defaultService()->setAgentPort(port);
        GBSNMPService::defaultService()->scheduleInRunLoop(platform::RunLoop::current());
    }
    ~ThreadServiceForAgent()
    {
        GBSNMPService::defaultService()->removeFromRunLoop(platform::RunLoop::current());
        GBSNMPService::defaultService()->setAgentPort(161);
    }
};

// A loader of the type asking the agent on the port for the supplies state, answers recorded.
// Resends and time-outs wait for the hand-moved clock, so a slow agent cannot time out.
template <class Loader> struct SuppliesRequest
{
    explicit SuppliesRequest(quint16 port)
        : service(port)
    {
        loader.setDelegate(&recorder);
        loader.obtainStatusValueForKey(GBStatusProviderKey::SuppliesState);
    }
    bool answered()
    {
        return testsupport::waitUntil([&] { return !recorder.answers.isEmpty(); });
    }

    platform::ScopedManualScheduler scheduler;
    ThreadServiceForAgent service;
    Recorder recorder;
    Loader loader { loopback() };
};

} // namespace suppliestest
