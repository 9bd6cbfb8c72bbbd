#pragma once

#include "TestSupport.h"

#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QString>

#include <memory>

namespace testsupport {

// A real SNMP agent (net-snmp's snmpd) on 127.0.0.1 and a free UDP port, serving the values a
// test gives it, for community "public" (read and write). Values of the types snmpd's
// "override" lines take ("integer", "octet_str" with text or 0x-hex, "counter", "timeticks",
// "object_id") are served directly; the others ("gauge", "ipaddress", ...) through a "pass"
// script under a subtree of their own.
class SnmpAgent
{
public:
    SnmpAgent();
    ~SnmpAgent();
    SnmpAgent(const SnmpAgent &) = delete;
    SnmpAgent &operator=(const SnmpAgent &) = delete;

    static bool isAvailable();

    void addValue(const QString &oid, const QString &type, const QString &value, bool writable = false);
    // Served by the pass script of the subtree (one script per subtree root).
    void addPassValue(const QString &subtreeRoot, const QString &oid, const QString &type, const QString &value);

    // Writes the configuration and starts the agent; false when it does not come up.
    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString peer() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The agent's log so far.
    QString log() const;

    // Runs a net-snmp client tool (snmpget, snmpwalk, snmpset) against the agent with version 1,
    // community "public", numeric OIDs and no MIB files; the arguments follow the peer.
    ProcessResult runTool(const QString &tool, const QStringList &arguments) const;

private:
    struct Value
    {
        QString oid, type, value;
        bool writable = false;
    };
    struct PassValue
    {
        QString root, oid, type, value;
    };
    QList<Value> m_values;
    QList<PassValue> m_passValues;
    QString m_directory;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    mutable QByteArray m_log;
};

} // namespace testsupport
