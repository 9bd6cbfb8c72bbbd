/*
 * Keeps persons under numeric record IDs, as card files in a private folder or as contacts in the
 * desktop's address book, with a JSON file linking IDs to its UIDs. addRecord() and removeRecord()
 * only queue; save() carries the queues out, removals first, and revert() drops them. Reading goes
 * to storage and does not see queued changes. Adding, removing, saving and reading persons require
 * the stored access status, which requestAccess() settles with one question for all waiting
 * callers. The address book connection is made on first need and dropped when it fails.
 */
#include "ContactsStore.h"

#include "ContactsVCard.h"
#include "EvolutionAddressBook.h"
#include "Scheduler.h"
#include "StandardPaths.h"
#include "UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <limits>

namespace platform {

Q_LOGGING_CATEGORY(lcContacts, "orvio.contacts")

namespace {

// A person's card is small; anything larger is not one of ours.
constexpr qint64 kContactsMaxCardBytes = 64 * 1024;
const QString kContactsCounterFile = QStringLiteral("next-record-id");
// Record ID to the address book's UID, where the desktop's address book keeps the people.
const QString kContactsAddressBookIDsFile = QStringLiteral("address-book-ids.json");
constexpr qint64 kContactsMaxIDsFileBytes = 4 * 1024 * 1024;

// Shared by the whole process and guarded by the mutex. asking is true from the moment a question
// goes out until its answer, and callers arriving meanwhile only join waiting.
struct ContactsAccessState
{
    QMutex mutex;
    ContactsStore::AccessAsker asker;
    QList<ContactsStore::AccessCompletion> waiting;
    bool asking = false;
};

ContactsAccessState &contactsAccessState()
{
    static ContactsAccessState state;
    return state;
}

bool contactsAccessAuthorized()
{
    return ContactsStore::authorizationStatus() == ContactsAuthorizationStatus::Authorized;
}

ErrorPtr contactsError(ContactsStore::ErrorCode code, const QString &why)
{
    return makeError(ContactsStore::ErrorDomain, code, why);
}

// The record ID a file name stands for; 0 for names that are not "<positive ID>.vcf".
qint32 contactsRecordIDOfFile(const QString &name)
{
    // Ten digits can exceed a qint32, hence the range check at the end: "2147483647.vcf" is the
    // last valid name and "2147483648.vcf" gives 0. Leading zeros do not match, so each ID has
    // just one file name.
    static const QRegularExpression pattern(QStringLiteral("^([1-9][0-9]{0,9})\\.vcf$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 id = match.captured(1).toLongLong(&ok);
    return ok && id <= std::numeric_limits<qint32>::max() ? qint32(id) : 0;
}

} // namespace

ContactsAuthorizationStatus ContactsStore::authorizationStatus()
{
    const QVariant stored = UserDefaults::standard().objectForKey(AuthorizationStatusKey);
    bool ok = false;
    const int value = stored.toInt(&ok);
    // A missing, non-numeric or out-of-range setting counts as not yet asked, so a damaged value
    // leads to a new question and not to access.
    if (!ok || value < 0 || value > 3)
        return ContactsAuthorizationStatus::NotDetermined;
    return ContactsAuthorizationStatus(value);
}

void ContactsStore::setAuthorizationStatus(ContactsAuthorizationStatus status)
{
    UserDefaults::standard().setInteger(int(status), AuthorizationStatusKey);
}

void ContactsStore::setAccessAsker(AccessAsker asker)
{
    auto &state = contactsAccessState();
    QMutexLocker lock(&state.mutex);
    state.asker = std::move(asker);
}

bool ContactsStore::hasAccessAsker()
{
    auto &state = contactsAccessState();
    QMutexLocker lock(&state.mutex);
    return bool(state.asker);
}

// The completion may run before this returns: when the status is already settled, when nobody can
// ask, or when the asker answers at once. Without an asker the answer is no, but nothing is
// stored, so a later call can still ask.
void ContactsStore::requestAccess(AccessCompletion completion)
{
    const ContactsAuthorizationStatus status = authorizationStatus();
    if (status != ContactsAuthorizationStatus::NotDetermined) {
        if (completion)
            completion(status == ContactsAuthorizationStatus::Authorized, nullptr);
        return;
    }
    auto &state = contactsAccessState();
    AccessAsker asker;
    {
        QMutexLocker lock(&state.mutex);
        if (!state.asker) {
            // QMutex is not recursive, and the completion may call back into this class.
            lock.unlock();
            if (completion)
                completion(false, nullptr);
            return;
        }
        state.waiting << std::move(completion);
        if (state.asking)
            return; // one question answers every waiter
        state.asking = true;
        asker = state.asker;
    }
    // Called without the lock, because the asker may answer at once and the answer takes the same
    // mutex.
    asker([](bool granted) {
        auto &shared = contactsAccessState();
        QList<AccessCompletion> waiting;
        {
            QMutexLocker lock(&shared.mutex);
            if (!shared.asking)
                return; // answered twice
            shared.asking = false;
            waiting.swap(shared.waiting);
        }
        // The status is stored before the waiters run, so they already find it when they go on to
        // use the store. They were moved to a local list, as one of them may call requestAccess()
        // again.
        setAuthorizationStatus(granted ? ContactsAuthorizationStatus::Authorized : ContactsAuthorizationStatus::Denied);
        for (const auto &waiter : waiting)
            if (waiter)
                waiter(granted, nullptr);
    });
}

std::shared_ptr<ContactsStore> ContactsStore::create(ErrorPtr *error)
{
    const QString folder = StandardPaths::applicationSupportDirectory() + QStringLiteral("/Contacts");
    if (!StandardPaths::makePrivateDirectory(folder)) {
        setError(error, contactsError(OperationFailed, QStringLiteral("The contacts folder cannot be made")));
        return nullptr;
    }
    return create(folder);
}

std::shared_ptr<ContactsStore> ContactsStore::create(const QString &folder, ErrorPtr *)
{
    const Backing backing = backingForFolder(folder);
    qCInfo(lcContacts) << "Contacts are kept in"
                       << (backing == Backing::DesktopAddressBook ? "the desktop's address book" : "the folder")
                       << folder;
    return std::make_shared<ContactsStore>(folder, backing);
}

ContactsStore::Backing ContactsStore::backingForFolder(const QString &folder)
{
    // Records already linked to the address book are never looked for among the files, even
    // while its service cannot be reached.
    if (QFile::exists(folder + QLatin1Char('/') + kContactsAddressBookIDsFile))
        return Backing::DesktopAddressBook;
    return EvolutionAddressBook::isServiceKnown() ? Backing::DesktopAddressBook : Backing::Files;
}

ContactsStore::ContactsStore(QString folder, std::shared_ptr<EvolutionAddressBook> addressBook)
    : m_folder(std::move(folder))
    , m_backing(addressBook ? Backing::DesktopAddressBook : Backing::Files)
    , m_addressBook(std::move(addressBook))
{ }

ContactsStore::ContactsStore(QString folder, Backing backing)
    : m_folder(std::move(folder))
    , m_backing(backing)
{ }

// Gives the open connection or makes one. The pointer belongs to m_addressBook, so it may be dead
// once addressBookFailed() has dropped the connection and has to be fetched again.
EvolutionAddressBook *ContactsStore::addressBook(ErrorPtr *error) const
{
    if (m_addressBook)
        return m_addressBook.get();
    const qint64 now = Scheduler::current().monotonicMilliseconds();
    // Inside the delay the call fails at once, without touching the service. The clock is
    // monotonic, so setting the system time neither lengthens nor shortens the wait.
    if (m_reconnectPending && now < m_reconnectAt) {
        setError(error, contactsError(Unavailable, QStringLiteral("The address book does not answer")));
        return nullptr;
    }
    ErrorPtr reason;
    m_addressBook = EvolutionAddressBook::connect(&reason);
    if (!m_addressBook) {
        // Not asked again at once: a silent service makes every call wait.
        m_reconnectPending = true;
        m_reconnectAt = now + ReconnectDelayMilliseconds;
        const QString why = reason ? reason->localizedDescription() : QString();
        qCWarning(lcContacts) << "The address book cannot be reached:" << why;
        setError(error, contactsError(Unavailable, QStringLiteral("The address book does not answer: ") + why));
        return nullptr;
    }
    m_reconnectPending = false;
    return m_addressBook.get();
}

// Drops a connection that has failed and tells whether a new one is worth an immediate try. Only
// Unavailable gives true; NotAnswering also drops the connection but starts the reconnect delay,
// and any other error leaves the connection as it is.
bool ContactsStore::addressBookFailed(const ErrorPtr &error) const
{
    if (!error || error->domain() != EvolutionAddressBook::ErrorDomain)
        return false;
    if (error->code() == EvolutionAddressBook::Unavailable) {
        qCWarning(lcContacts) << "The address book stopped answering:" << error->localizedDescription();
        m_addressBook.reset();
        return true;
    }
    if (error->code() == EvolutionAddressBook::NotAnswering) {
        // A service that hangs would hang a new connection as well: left alone for a while.
        qCWarning(lcContacts) << "The address book does not answer in time:" << error->localizedDescription();
        m_addressBook.reset();
        m_reconnectPending = true;
        m_reconnectAt = Scheduler::current().monotonicMilliseconds() + ReconnectDelayMilliseconds;
        return false;
    }
    return false;
}

std::optional<QByteArray> ContactsStore::addressBookCard(const QString &uid, ErrorPtr *error) const
{
    // A connection whose service went away is made once more (the bus may start the service
    // again) before the look-up gives up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A connection made in this very round gets no second chance. An old one that reports
        // Unavailable is dropped by addressBookFailed(), and the second round then connects anew.
        const bool fresh = !m_addressBook;
        EvolutionAddressBook *book = addressBook(error);
        if (!book)
            return std::nullopt;
        ErrorPtr failure;
        auto card = book->contact(uid, &failure);
        // An empty card without a failure means that the address book has no such contact; the
        // callers tell the two cases apart by the error alone.
        if (!failure)
            return card;
        if (!addressBookFailed(failure) || fresh || attempt == 1) {
            setError(error, contactsError(Unavailable, failure->localizedDescription()));
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool ContactsStore::readCardFile(qint32 recordID, QByteArray *card) const
{
    QFile file(filePathForRecordID(recordID));
    // The size is checked before anything is read. For an ID of zero or less the path is empty and
    // the opening fails.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kContactsMaxCardBytes)
        return false;
    *card = file.read(kContactsMaxCardBytes);
    return true;
}

ContactsStore::~ContactsStore() = default;

// Reads the file afresh at each call, so nothing is cached in between. Entries are checked one by
// one: a key that is not a positive qint32, or an empty UID, drops that entry and keeps the
// others.
QHash<qint32, QString> ContactsStore::readAddressBookIDs() const
{
    QHash<qint32, QString> ids;
    QFile file(m_folder + QLatin1Char('/') + kContactsAddressBookIDsFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kContactsMaxIDsFileBytes)
        return ids;
    const QJsonObject object = QJsonDocument::fromJson(file.read(kContactsMaxIDsFileBytes)).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        const qint64 id = it.key().toLongLong(&ok);
        const QString uid = it.value().toString();
        if (ok && id > 0 && id <= std::numeric_limits<qint32>::max() && !uid.isEmpty())
            ids.insert(qint32(id), uid);
    }
    return ids;
}

bool ContactsStore::writeAddressBookIDs(const QHash<qint32, QString> &ids, ErrorPtr *error)
{
    QJsonObject object;
    for (auto it = ids.begin(); it != ids.end(); ++it)
        object.insert(QString::number(it.key()), it.value());
    // QSaveFile replaces the old file only on commit(), so a failed write leaves the earlier links
    // in place.
    QSaveFile file(m_folder + QLatin1Char('/') + kContactsAddressBookIDsFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) < 0
        || !file.commit()) {
        setError(error, contactsError(OperationFailed, QStringLiteral("The contacts cannot be written")));
        return false;
    }
    QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString ContactsStore::addressBookUIDForRecordID(qint32 recordID) const
{
    return usesDesktopAddressBook() ? readAddressBookIDs().value(recordID) : QString();
}

bool ContactsStore::recordExists(qint32 recordID) const
{
    // A link counts as a record without asking the service. An ID without one is still looked for
    // among the files, since the folder may hold cards next to the links.
    if (usesDesktopAddressBook() && readAddressBookIDs().contains(recordID))
        return true;
    return QFile::exists(filePathForRecordID(recordID));
}

QString ContactsStore::filePathForRecordID(qint32 recordID) const
{
    if (recordID <= 0)
        return {};
    return m_folder + QLatin1Char('/') + QString::number(recordID) + QStringLiteral(".vcf");
}

bool ContactsStore::addRecord(const ContactPersonPtr &person, ErrorPtr *error)
{
    if (!person) {
        setError(error, contactsError(OperationFailed, QStringLiteral("No record")));
        return false;
    }
    if (!contactsAccessAuthorized()) {
        setError(error, contactsError(NotAuthorized, QStringLiteral("No access to the contacts")));
        return false;
    }
    // A valid ID marks a person already saved, and m_added one waiting for save(); in both cases a
    // second copy would be written.
    if (person->recordID() != ContactPerson::InvalidID || m_added.contains(person)) {
        setError(error, contactsError(OperationFailed, QStringLiteral("The record is already in the contacts")));
        return false;
    }
    m_removed.removeAll(person);
    m_added << person;
    return true;
}

bool ContactsStore::removeRecord(const ContactPersonPtr &person, ErrorPtr *error)
{
    if (!person) {
        setError(error, contactsError(OperationFailed, QStringLiteral("No record")));
        return false;
    }
    if (!contactsAccessAuthorized()) {
        setError(error, contactsError(NotAuthorized, QStringLiteral("No access to the contacts")));
        return false;
    }
    if (m_added.removeAll(person) > 0)
        return true; // never saved
    if (person->recordID() == ContactPerson::InvalidID || !recordExists(person->recordID())) {
        setError(error, contactsError(NoSuchRecord, QStringLiteral("The record is not in the contacts")));
        return false;
    }
    if (!m_removed.contains(person))
        m_removed << person;
    return true;
}

qint32 ContactsStore::nextRecordID(ErrorPtr *error)
{
    // IDs are not given twice, so a stale ID held elsewhere never finds a newer person.
    qint64 next = 1;
    QFile counter(m_folder + QLatin1Char('/') + kContactsCounterFile);
    if (counter.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 stored = counter.read(16).trimmed().toLongLong(&ok);
        if (ok && stored > 0)
            next = stored;
    }
    // The highest file name backs up the counter, should that be lost or behind: a stored 5 with
    // 3.vcf and 8.vcf gives max(5, 4, 9) = 9, and 10 is written back. Names that are no cards
    // count as 0 and change nothing.
    for (const QString &name : QDir(m_folder).entryList(QDir::Files))
        next = std::max<qint64>(next, qint64(contactsRecordIDOfFile(name)) + 1);
    if (next > std::numeric_limits<qint32>::max()) {
        setError(error, contactsError(Full, QStringLiteral("No record ID is left")));
        return 0;
    }
    // The counter moves on before the record is written. A save that fails afterwards leaves a gap
    // in the numbers, but the number is not given to someone else.
    QSaveFile out(counter.fileName());
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::number(next + 1)) < 0 || !out.commit()) {
        setError(error, contactsError(OperationFailed, QStringLiteral("The contacts cannot be written")));
        return 0;
    }
    return qint32(next);
}

bool ContactsStore::writePerson(ContactPerson &person, ErrorPtr *error)
{
    if (usesDesktopAddressBook()) {
        // Connecting comes first, so that an unreachable service uses up no record ID.
        EvolutionAddressBook *book = addressBook(error);
        if (!book)
            return false;
        const qint32 id = nextRecordID(error);
        if (id <= 0)
            return false;
        ErrorPtr failure;
        const QString uid = book->addContact(ContactsVCard::encode(person), &failure);
        if (uid.isEmpty()) {
            addressBookFailed(failure);
            setError(error, failure);
            return false;
        }
        QHash<qint32, QString> ids = readAddressBookIDs();
        ids.insert(id, uid);
        if (!writeAddressBookIDs(ids, error)) {
            book->removeContact(uid); // no contact that no record ID finds
            return false;
        }
        // Set only once the contact and its link are both stored. After a failure the person still
        // has no ID and can be written by the next save().
        person.m_recordID = id;
        return true;
    }
    const qint32 id = nextRecordID(error);
    if (id <= 0)
        return false;
    QSaveFile file(filePathForRecordID(id));
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, contactsError(OperationFailed, QStringLiteral("The contacts cannot be written")));
        return false;
    }
    if (file.write(ContactsVCard::encode(person)) < 0 || !file.commit()) {
        setError(error, contactsError(OperationFailed, QStringLiteral("The contacts cannot be written")));
        return false;
    }
    QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    person.m_recordID = id;
    return true;
}

bool ContactsStore::save(ErrorPtr *error)
{
    if (!contactsAccessAuthorized()) {
        setError(error, contactsError(NotAuthorized, QStringLiteral("No access to the contacts")));
        return false;
    }
    if (!hasUnsavedChanges())
        return true;
    if (!StandardPaths::makePrivateDirectory(m_folder)) {
        setError(error, contactsError(OperationFailed, QStringLiteral("The contacts folder cannot be made")));
        return false;
    }
    // Each person leaves its queue only after its own step succeeded. A failure keeps that one and
    // the rest for the next save(), while the steps already done stay done.
    while (!m_removed.isEmpty()) {
        if (!deletePerson(*m_removed.first(), error))
            return false;
        m_removed.removeFirst();
    }
    while (!m_added.isEmpty()) {
        if (!writePerson(*m_added.first(), error))
            return false;
        m_added.removeFirst();
    }
    return true;
}

bool ContactsStore::deletePerson(ContactPerson &person, ErrorPtr *error)
{
    QHash<qint32, QString> ids = usesDesktopAddressBook() ? readAddressBookIDs() : QHash<qint32, QString>();
    if (const QString uid = ids.value(person.recordID()); !uid.isEmpty()) {
        ErrorPtr failure;
        // The look-up also makes or renews the connection, so m_addressBook is set below whenever
        // no failure is reported.
        const auto card = addressBookCard(uid, &failure);
        if (failure) {
            setError(error, failure);
            return false;
        }
        // A contact the person already deleted in the address book is gone as asked.
        if (card && !m_addressBook->removeContact(uid, &failure)) {
            addressBookFailed(failure);
            setError(error, failure);
            return false;
        }
        // The link goes last. If the change cannot be written the ID stays, and the next save()
        // finds the contact gone and only has the link left to remove.
        ids.remove(person.recordID());
        if (!writeAddressBookIDs(ids, error))
            return false;
    } else {
        // Without a link the record is a card file. One that is already missing counts as deleted.
        QFile file(filePathForRecordID(person.recordID()));
        if (file.exists() && !file.remove()) {
            setError(error, contactsError(OperationFailed, QStringLiteral("The contacts cannot be written")));
            return false;
        }
    }
    person.m_recordID = ContactPerson::InvalidID;
    return true;
}

void ContactsStore::revert()
{
    // Only the queues are emptied; what an earlier save() wrote or deleted stays so.
    m_added.clear();
    m_removed.clear();
}

// A null result comes with an error only when the address book failed; no access, an unknown ID,
// an oversized card and one that cannot be decoded give plain null.
ContactPersonPtr ContactsStore::personWithRecordID(qint32 recordID, ErrorPtr *error) const
{
    if (recordID <= 0 || !contactsAccessAuthorized())
        return nullptr;
    QByteArray card;
    const QString uid = usesDesktopAddressBook() ? readAddressBookIDs().value(recordID) : QString();
    if (!uid.isEmpty()) {
        ErrorPtr failure;
        const auto stored = addressBookCard(uid, &failure);
        if (failure) {
            setError(error, failure);
            return nullptr;
        }
        if (!stored || stored->size() > kContactsMaxCardBytes)
            return nullptr;
        card = *stored;
    } else if (!readCardFile(recordID, &card)) {
        return nullptr;
    }
    auto person = ContactsVCard::decode(card);
    if (person)
        person->m_recordID = recordID;
    return person;
}

QList<qint32> ContactsStore::recordIDs() const
{
    QList<qint32> ids;
    if (!contactsAccessAuthorized())
        return ids;
    if (usesDesktopAddressBook())
        ids = readAddressBookIDs().keys();
    // Adds the cards kept as files to the linked records, without listing an ID twice that has
    // both.
    for (const QString &name : QDir(m_folder).entryList(QDir::Files))
        if (const qint32 id = contactsRecordIDOfFile(name); id && !ids.contains(id))
            ids << id;
    // Neither source is in numeric order: a hash has none, and by name 10.vcf comes before 2.vcf.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace platform
