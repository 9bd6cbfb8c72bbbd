#pragma once

#include "Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace platform {

// The desktop's own address book: the personal book of the address book service on the session
// bus (Evolution Data Server). People go in and come out as vCards; the service names each by
// its UID. Calls wait for the service's answer, but no longer than a deadline: they run on the
// main thread, and a service that hangs would otherwise hold it for the bus's own timeout.
class EvolutionAddressBook
{
public:
    static inline const QString ErrorDomain = QStringLiteral("EvolutionAddressBookErrorDomain");
    // Unavailable: the service could not be asked (not running, gone); NotAnswering: it did not
    // answer before the deadline (it may still be there, busy or hung).
    enum ErrorCode : qint64 { Failed = 0, Unavailable = 1, NotAnswering = 2 };
    // The longest a call to a connected book waits, and the longest a connection takes (the bus
    // may have to start the service first).
    static constexpr int DefaultCallDeadlineMilliseconds = 4000;
    static constexpr int DefaultConnectDeadlineMilliseconds = 10000;
    // Tests shorten them; zero or less restores the defaults.
    static void setDeadlines(int callMilliseconds, int connectMilliseconds);

    // Whether the session bus knows the service (running, or started on demand): the desktop
    // has an address book, whether or not it answers at the moment. No session bus: false.
    static bool isServiceKnown();
    // Null (with the reason) when no session bus or no such service answers.
    static std::shared_ptr<EvolutionAddressBook> connect(ErrorPtr *error = nullptr);
    ~EvolutionAddressBook();
    EvolutionAddressBook(const EvolutionAddressBook &) = delete;
    EvolutionAddressBook &operator=(const EvolutionAddressBook &) = delete;

    // The UID the service gave the new contact; empty on failure.
    QString addContact(const QByteArray &vCard, ErrorPtr *error = nullptr);
    bool removeContact(const QString &uid, ErrorPtr *error = nullptr);
    // The contact as a vCard 3.0. Nothing without an error when it is not there (any more);
    // nothing with an Unavailable error when the service could not tell.
    std::optional<QByteArray> contact(const QString &uid, ErrorPtr *error = nullptr) const;

private:
    struct Private;
    explicit EvolutionAddressBook(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace platform
