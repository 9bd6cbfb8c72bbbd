#pragma once

#include <QtCore/QFuture>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

class GBPrinter;

// One record of the printer-state store.
struct KRPrinterState
{
    QString identifier;
    QString addedName;
};

// The names users gave their printers, kept by printer identifier in an SQLite store
// ("printersState.cache" in the caches folder), so a printer object made afresh gets its name
// back. Identifiers come from the network: they are matched exactly and always bound as
// parameters. A store that cannot be opened behaves as an empty one. Main thread only.
class KRPrinterStateSaver
{
public:
    // The shared saver, opened on first use and kept for the life of the process.
    static KRPrinterStateSaver &defaultPrinterStateSaver();

    // A saver over the store file at the URL (the shared one uses URLToCacheFile()).
    explicit KRPrinterStateSaver(const QUrl &storeURL);
    ~KRPrinterStateSaver();
    KRPrinterStateSaver(const KRPrinterStateSaver &) = delete;
    KRPrinterStateSaver &operator=(const KRPrinterStateSaver &) = delete;

    static QUrl URLToCacheFile();
    // Makes the store file and its table on a worker thread, so that the first use on the
    // interface thread finds them made and writes nothing (making them waits for the disk).
    static QFuture<void> prepareStoreInBackground(const QUrl &storeURL = URLToCacheFile());

    std::optional<KRPrinterState> storedEntityForPrinter(const GBPrinter &printer);
    QString addedNameForPrinter(const GBPrinter &printer);
    // A null or empty name deletes the printer's record.
    void addName(const QString &name, const GBPrinter &printer);
    // Deletes the store file and starts with an empty store.
    void reset();

    std::optional<KRPrinterState> storedEntityForIdentifier(const QString &identifier);
    void addName(const QString &name, const QString &identifier);

    bool isOpen() const { return m_open; }

private:
    void setup();
    void close();

    QUrl m_storeURL;
    QString m_connectionName;
    bool m_open = false;
};
