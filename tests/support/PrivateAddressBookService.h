#pragma once

#include "PrivateMessageBus.h"

#include <QtCore/QString>

#include <memory>

namespace testsupport {

// The desktop's address book service (evolution-data-server) on a message bus of the test's own,
// started by the bus when first called, its books in the test's home folder. stop() takes it
// away (the bus no longer starts it; what runs is ended), start() offers it again. pause() keeps it
// on the bus but silent, as a hung service is: its processes stopped, and one the bus starts
// meanwhile stops itself; resume() lets it answer again.
class PrivateAddressBookService
{
public:
    PrivateAddressBookService();
    ~PrivateAddressBookService();

    bool isRunning() const { return m_bus && m_bus->isRunning(); }
    QString skipReason() const { return m_skipReason; }
    QByteArray address() const { return m_bus ? m_bus->address() : QByteArray(); }

    bool stop();
    bool start();
    bool pause();
    bool resume();

private:
    // The service's running processes, found by the names they hold on this bus.
    QList<qint64> processIDs() const;
    // Bus method call through gdbus; its printed answer, empty on failure.
    QByteArray call(const QString &method, const QStringList &arguments = {}) const;
    bool reload() const;
    // The service files; with stoppedAtStart each program stops itself before it runs.
    bool writeServiceFiles(bool stoppedAtStart) const;
    // Lets every stopped process of the service go on.
    void continueAll();

    QString m_serviceFolder;
    // Paused processes, let go when the service ends, so that they can end with the bus.
    QList<qint64> m_paused;
    std::unique_ptr<PrivateMessageBus> m_bus;
    QString m_skipReason;
};

} // namespace testsupport
