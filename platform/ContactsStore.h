#pragma once

#include "Error.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class EvolutionAddressBook;

// Whether the application may use the contacts; kept as a setting.
enum class ContactsAuthorizationStatus : int { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

struct ContactEmail
{
    QString label;
    QString value;
    bool operator==(const ContactEmail &) const = default;
};

// One person of the contacts. Unsaved until a store saves it; the store then gives it its ID.
class ContactPerson
{
public:
    static constexpr qint32 InvalidID = -1;

    qint32 recordID() const { return m_recordID; }
    QString firstName() const { return m_firstName; }
    // An empty name removes it.
    void setFirstName(const QString &name) { m_firstName = name; }
    QList<ContactEmail> emails() const { return m_emails; }
    void setEmails(const QList<ContactEmail> &emails) { m_emails = emails; }

private:
    friend class ContactsStore;
    qint32 m_recordID = InvalidID;
    QString m_firstName;
    QList<ContactEmail> m_emails;
};
using ContactPersonPtr = std::shared_ptr<ContactPerson>;

// The contacts. Where the desktop has an address book service, people live in its address book
// and the private folder keeps only which record ID stands for which of its contacts; otherwise
// the folder holds one vCard file a person, named after its record ID alone. Changes are staged
// by add and remove and written by save. Nothing is read or written while access is not
// authorized. Main thread.
//
// An address book that does not answer for a moment is not an absent one: look-ups then fail
// with Unavailable (never "no such record"), and the store asks the service again later. People
// an earlier run kept as files stay readable under their IDs after the address book came.
class ContactsStore
{
public:
    // The setting that holds the authorization state (0 to 3).
    static inline const QString AuthorizationStatusKey = QStringLiteral("ContactsAuthorizationStatus");
    // The label of an address that is neither home nor work.
    static inline const QString OtherLabel = QStringLiteral("other");

    static inline const QString ErrorDomain = QStringLiteral("ContactsStoreErrorDomain");
    enum ErrorCode : qint64 { OperationFailed = 0, NotAuthorized = 1, NoSuchRecord = 2, Full = 3, Unavailable = 4 };
    // After the address book could not be reached, it is not asked again for this long.
    static constexpr qint64 ReconnectDelayMilliseconds = 30 * 1000;

    enum class Backing { Files, DesktopAddressBook };

    // Told whether access was granted, and the error that kept it from being asked; called on
    // the thread that answered.
    using AccessCompletion = std::function<void(bool granted, const ErrorPtr &error)>;
    // Shows the question to the user and calls the answer once, later, on any thread.
    using AccessAsker = std::function<void(std::function<void(bool granted)> answer)>;

    static ContactsAuthorizationStatus authorizationStatus();
    static void setAuthorizationStatus(ContactsAuthorizationStatus status);
    // The UI installs the question; an empty asker removes it.
    static void setAccessAsker(AccessAsker asker);
    static bool hasAccessAsker();
    // Decided: answers at once. Undecided: asks once however many wait, stores the answer and
    // tells every waiter; with no asker installed the answer is no and stays undecided.
    static void requestAccess(AccessCompletion completion);

    // The store in the user's data folder; null (with the reason) when the folder cannot be made.
    static std::shared_ptr<ContactsStore> create(ErrorPtr *error = nullptr);
    // The store in the folder, over what backingForFolder() chooses.
    static std::shared_ptr<ContactsStore> create(const QString &folder, ErrorPtr *error = nullptr);
    // The desktop's address book when the folder already links records to it, or when the
    // session bus knows its service; the folder's files only where there is no such service.
    static Backing backingForFolder(const QString &folder);

    // The folder is made on first save. Without an address book people are files of the folder.
    explicit ContactsStore(QString folder, std::shared_ptr<EvolutionAddressBook> addressBook = nullptr);
    // Over the desktop's address book, reached when first needed.
    ContactsStore(QString folder, Backing backing);
    ~ContactsStore();

    QString folderPath() const { return m_folder; }
    bool usesDesktopAddressBook() const { return m_backing == Backing::DesktopAddressBook; }
    // The address book's name for a record; empty when there is none or no address book.
    QString addressBookUIDForRecordID(qint32 recordID) const;

    // Staged; the person gets its ID when saved.
    bool addRecord(const ContactPersonPtr &person, ErrorPtr *error = nullptr);
    bool removeRecord(const ContactPersonPtr &person, ErrorPtr *error = nullptr);
    bool hasUnsavedChanges() const { return !m_added.isEmpty() || !m_removed.isEmpty(); }
    // Writes what is staged; on failure what could not be written stays staged.
    bool save(ErrorPtr *error = nullptr);
    void revert();

    // As stored now; null for an unknown, unreadable or out-of-range ID, or without access.
    // Null with an Unavailable error when the address book cannot be asked now.
    ContactPersonPtr personWithRecordID(qint32 recordID, ErrorPtr *error = nullptr) const;
    // Every stored record, in ID order; empty without access.
    QList<qint32> recordIDs() const;

    // The file of a record; empty for an ID that is not positive.
    QString filePathForRecordID(qint32 recordID) const;

private:
    bool writePerson(ContactPerson &person, ErrorPtr *error);
    bool deletePerson(ContactPerson &person, ErrorPtr *error);
    bool recordExists(qint32 recordID) const;
    qint32 nextRecordID(ErrorPtr *error);
    QHash<qint32, QString> readAddressBookIDs() const;
    bool writeAddressBookIDs(const QHash<qint32, QString> &ids, ErrorPtr *error);
    // The connected address book; null with an Unavailable error when it cannot be reached.
    EvolutionAddressBook *addressBook(ErrorPtr *error) const;
    // Drops a connection that failed; true when the next call may connect anew at once (the
    // service went away), false when it is left alone for a while (silent) or kept (a refusal).
    bool addressBookFailed(const ErrorPtr &error) const;
    // The contact's card; nothing without an error when the address book has no such contact,
    // nothing with an Unavailable error when it cannot tell.
    std::optional<QByteArray> addressBookCard(const QString &uid, ErrorPtr *error) const;
    bool readCardFile(qint32 recordID, QByteArray *card) const;

    QString m_folder;
    Backing m_backing = Backing::Files;
    mutable std::shared_ptr<EvolutionAddressBook> m_addressBook;
    // Monotonic time before which a failed connection is not tried again.
    mutable qint64 m_reconnectAt = 0;
    mutable bool m_reconnectPending = false;
    QList<ContactPersonPtr> m_added;
    QList<ContactPersonPtr> m_removed;
};

} // namespace platform
