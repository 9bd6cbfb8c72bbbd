/*
 * Declares a per-printer store of search words. It receives printer events as a delegate of the
 * printers manager and finished operations as the delegate of its queued print-info operations.
 * Its own delegates are told, printer by printer, when search criteria were updated. Callers pick
 * groups with a bit mask of kinds, while the cache files the same groups under string keys. The
 * cache, the operation queue and the list of unreported operations are state shared by these
 * paths.
 */
#pragma once

#include "GBPrintersManager.h"
#include "KRPrintInfoSearchCriteriaOperation.h"
#include "KRSearchCriteriaGroup.h"

#include "foundation/KRAutoremovableFile.h"
#include "platform/OperationQueue.h"

#include <QtCore/QHash>

// Declared ahead because the delegate interface below names the manager in its signature.
class KRPrinterSearchCriteriaManager;

class KRPrinterSearchCriteriaManagerDelegate
{
public:
    virtual ~KRPrinterSearchCriteriaManagerDelegate() = default;
    virtual void printerSearchCriteriaManagerDidUpdateSearchCriteriasForPrinter(
        KRPrinterSearchCriteriaManager *manager, const GBPrinter::Ptr &printer)
        = 0;
};

// The words the printer search matches against, per printer and kind, cached by printer
// identifier and kept between visits in "SearchCache.tmp" of the temporary folder until the
// application terminates. Main thread only.
class KRPrinterSearchCriteriaManager : public GBPrintersManagerDelegate,
                                       public KRPrintInfoSearchCriteriaOperationDelegate
{
public:
    // Each kind is one bit, so kinds combine with |: name and email make 1 | 8 = 9. CriteriaAll is
    // the sum 1 + 2 + 4 + 8 + 16 + 32 = 63, so a new kind would take 64 and CriteriaAll would have
    // to grow to 127.
    enum Criteria : quint32 {
        CriteriaName = 1,
        CriteriaHumanReadableName = 2,
        CriteriaPrintInfo = 4,
        CriteriaEmail = 8,
        CriteriaSearchString = 16,
        CriteriaIPAddress = 32,
        CriteriaAll = 63,
    };
    // The key constants name the kinds inside a Groups hash. Use the constants rather than
    // retyping them: this one is spelled with a single d, and a corrected spelling would be a
    // different key.
    static inline const QString IPAdressKey = QStringLiteral("kKRPrinterSearchCriteriaIPAdressKey");
    static inline const QString NameKey = QStringLiteral("kKRPrinterSearchCriteriaNameKey");
    static inline const QString HumanreadableNameKey = QStringLiteral("kKRPrinterSearchCriteriaHumanreadableNameKey");
    static inline const QString SearchStringKey = QStringLiteral("kKRPrinterSearchCriteriaSearchStringKey");
    static inline const QString PrintInfoKey = QStringLiteral("kKRPrinterSearchCriteriaPrintInfoKey");
    static inline const QString EmailKey = QStringLiteral("kKRPrinterSearchCriteriaEmailKey");
    static inline const QString CacheFileName = QStringLiteral("SearchCache.tmp");
    static inline const QString WillTerminateNotification = QStringLiteral("UIApplicationWillTerminateNotification");

    using Groups = QHash<QString, KRSearchCriteriaGroup::Ptr>;

    // Bound to the shared printers manager.
    static KRPrinterSearchCriteriaManager &sharedManager();

    explicit KRPrinterSearchCriteriaManager(GBPrintersManager *printersManager);
    ~KRPrinterSearchCriteriaManager() override;
    // Not copyable: delegates are registered by address, so a copy would not receive the callbacks
    // meant for this object.
    KRPrinterSearchCriteriaManager(const KRPrinterSearchCriteriaManager &) = delete;
    KRPrinterSearchCriteriaManager &operator=(const KRPrinterSearchCriteriaManager &) = delete;

    void addDelegate(KRPrinterSearchCriteriaManagerDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KRPrinterSearchCriteriaManagerDelegate *delegate)
    {
        m_delegatesHolder.removeDelegate(delegate);
    }
    GBPrintersManager *printersManager() const { return m_printersManager; }

    void start();
    void stop();
    bool isStarted() const { return m_started; }

    // The printer's groups of the kinds in the mask; empty for none.
    QList<KRSearchCriteriaGroup::Ptr> searchCriteriaGroupsForPrinter(const GBPrinter::Ptr &printer, quint32 criteria);
    static QStringList keysForSearchCriteria(quint32 criteria);
    // The hidden flag matters to the list search filter, which ranks hidden groups after visible
    // ones when it picks the best match.
    static KRSearchCriteriaGroup::Ptr searchCriteriaGroupWithKeyword(const QString &keyword, bool hidden);
    // Takes the printer by reference, so a caller holding a GBPrinter::Ptr must rule out null
    // before dereferencing it.
    static Groups nonPrintInfoSearchCriteriasforPrinter(const GBPrinter &printer);

    void update();
    void addPrinterToQueue(const GBPrinter::Ptr &printer);
    void removePrinterFromQueue(const GBPrinter::Ptr &printer);
    void updatePrinterSearchCriterias(const GBPrinter::Ptr &printer);
    void cleanup();
    void saveCacheToFile();
    void loadCacheFromFile();
    void removeCacheFile();
    QString cacheFilePath() const;
    // Returns the live hash, not a copy: don't change the cache while iterating over it.
    const QHash<QString, Groups> &cache() const { return m_cache; }

    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &printer, qint32 code) override;
    void printersManagerPrinterAttributesDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &printer, const std::optional<QVariantMap> &) override;
    void printInfoSearchCriteriaOperationDidFinish(KRPrintInfoSearchCriteriaOperation *operation) override;

private:
    void notifyDelegateDidUpdateSearchCriteriasForPrinter(const GBPrinter::Ptr &printer);
    KRAutoremovableFilePtr cacheFile();

    bool m_started = false;
    GBDelegateMultiplexer<KRPrinterSearchCriteriaManagerDelegate> m_delegatesHolder;
    // Outer key is the printer identifier, inner key one of the key constants above.
    QHash<QString, Groups> m_cache;
    KRAutoremovableFilePtr m_cacheFile;
    // Set once the application terminates: a printers screen closed afterwards writes no new file.
    bool m_terminated = false;
    // Members are destroyed in reverse order of declaration, so the operations list goes before
    // this queue, and the queue before the cache.
    platform::OperationQueue m_queue;
    // Queued operations whose words are not reported yet; their main-thread part may still wait.
    QList<std::shared_ptr<KRPrintInfoSearchCriteriaOperation>> m_operations;
    // A plain pointer: it doesn't keep the printers manager alive, and with no initializer here
    // the constructor has to set it.
    GBPrintersManager *m_printersManager;
};
