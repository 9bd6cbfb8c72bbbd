#include "KRPrinterStateSaver.h"

#include "GBPrinter.h"

#include "platform/Dispatch.h"
#include "platform/StandardPaths.h"

#include <QtCore/QAtomicInteger>
#include <QtCore/QFile>
#include <QtCore/QPromise>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <atomic>
#include <memory>

namespace {

QAtomicInteger<quint64> connectionCounter;

// Where a preparation stands: still queued, run by the worker, or given up by an opener that
// came first.
enum PreparationState { Queued, Running, GivenUp };

struct Preparation
{
    QFuture<void> future;
    std::shared_ptr<std::atomic<int>> state;
};

// The default store's preparation, when one was started: the saver opens the store after it.
Preparation &defaultStorePreparation()
{
    static Preparation preparation;
    return preparation;
}

// The primary key compares exactly: case and every character count.
bool createTable(QSqlQuery &query)
{
    return query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS KRPrinterState ("
                                     "identifier TEXT NOT NULL PRIMARY KEY, addedName TEXT)"));
}

} // namespace

KRPrinterStateSaver &KRPrinterStateSaver::defaultPrinterStateSaver()
{
    // Never destroyed: the store stays open until the process ends. A preparation under way is
    // waited for (it needs nothing of this thread), so that the two never meet on the store's lock;
    // one not yet started is given up instead: the interface thread never waits for work of the
    // shared queue, whose threads may all be waiting for it.
    static KRPrinterStateSaver *saver = [] {
        Preparation &preparation = defaultStorePreparation();
        int expected = Queued;
        if (preparation.state && !preparation.state->compare_exchange_strong(expected, GivenUp))
            preparation.future.waitForFinished();
        return new KRPrinterStateSaver(URLToCacheFile());
    }();
    return *saver;
}

KRPrinterStateSaver::KRPrinterStateSaver(const QUrl &storeURL)
    : m_storeURL(storeURL)
    , m_connectionName(QStringLiteral("KRPrinterStateSaver-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
    setup();
}

KRPrinterStateSaver::~KRPrinterStateSaver()
{
    close();
}

QUrl KRPrinterStateSaver::URLToCacheFile()
{
    return QUrl::fromLocalFile(platform::StandardPaths::cachesDirectory() + QStringLiteral("/printersState.cache"));
}

void KRPrinterStateSaver::setup()
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    database.setDatabaseName(m_storeURL.toLocalFile());
    if (!database.open()) {
        qWarning("Printer-state store could not be opened: %s", qPrintable(database.lastError().text()));
        return;
    }
    QSqlQuery query(database);
    if (!createTable(query)) {
        qWarning("Printer-state store is unusable: %s", qPrintable(query.lastError().text()));
        return;
    }
    m_open = true;
}

QFuture<void> KRPrinterStateSaver::prepareStoreInBackground(const QUrl &storeURL)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    const QString path = storeURL.toLocalFile();
    const QString connection = QStringLiteral("KRPrinterStateSaver-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    auto state = std::make_shared<std::atomic<int>>(Queued);
    platform::Dispatch::async([promise, path, connection, state] {
        int expected = Queued;
        if (!state->compare_exchange_strong(expected, Running)) {
            promise->finish();
            return;
        }
        {
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            database.setDatabaseName(path);
            // A store that cannot be made here is left to the saver, which reports it.
            if (database.open()) {
                QSqlQuery query(database);
                createTable(query);
            }
            database.close();
        }
        QSqlDatabase::removeDatabase(connection);
        promise->finish();
    });
    if (storeURL == URLToCacheFile())
        defaultStorePreparation() = { future, state };
    return future;
}

void KRPrinterStateSaver::close()
{
    m_open = false;
    {
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        if (database.isValid())
            database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::optional<KRPrinterState> KRPrinterStateSaver::storedEntityForIdentifier(const QString &identifier)
{
    if (!m_open || identifier.isNull())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("SELECT identifier, addedName FROM KRPrinterState WHERE identifier = ?"));
    query.addBindValue(identifier);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return KRPrinterState { query.value(0).toString(), query.value(1).toString() };
}

void KRPrinterStateSaver::addName(const QString &name, const QString &identifier)
{
    if (!m_open || identifier.isNull())
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (name.isEmpty()) {
        query.prepare(QStringLiteral("DELETE FROM KRPrinterState WHERE identifier = ?"));
        query.addBindValue(identifier);
    } else {
        query.prepare(QStringLiteral("INSERT INTO KRPrinterState (identifier, addedName) VALUES (?, ?) "
                                     "ON CONFLICT (identifier) DO UPDATE SET addedName = excluded.addedName"));
        query.addBindValue(identifier);
        query.addBindValue(name);
    }
    if (!query.exec())
        qWarning("Printer-state store could not be written: %s", qPrintable(query.lastError().text()));
}

std::optional<KRPrinterState> KRPrinterStateSaver::storedEntityForPrinter(const GBPrinter &printer)
{
    return storedEntityForIdentifier(printer.identifier());
}

QString KRPrinterStateSaver::addedNameForPrinter(const GBPrinter &printer)
{
    const auto record = storedEntityForPrinter(printer);
    return record ? record->addedName : QString();
}

void KRPrinterStateSaver::addName(const QString &name, const GBPrinter &printer)
{
    addName(name, printer.identifier());
}

void KRPrinterStateSaver::reset()
{
    close();
    QFile::remove(m_storeURL.toLocalFile());
    setup();
}
