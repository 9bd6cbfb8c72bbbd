#pragma once

#include "GBSNMPService.h"
#include "GBStatusProvider.h"

#include "foundation/KRIPAddress.h"

#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class GBPrinter;
class GBPrintInfo;
class GBTrayState;

class KRPrinterStateCheckingManagerDataSource
{
public:
    virtual ~KRPrinterStateCheckingManagerDataSource() = default;
    // The addresses the job sends to.
    virtual std::optional<QList<KRIPAddressPtr>> IPAddresses() const { return std::nullopt; }
    virtual std::shared_ptr<GBPrintInfo> printInfo() const { return nullptr; }
};

// Asks a network printer, before a job goes to it, whether it is busy, whether it reports a problem
// and whether the chosen paper is loaded. Checks run one after another; after each the caller
// decides whether to go on. Main thread.
class KRPrinterStateCheckingManager : private GBStatusProviderDelegate, private GBSNMPRequestDelegate
{
public:
    enum CheckingOption : quint64 {
        CheckingOptionPrinterBusy = 1,
        CheckingOptionPrinterStatus = 2,
        CheckingOptionSettings = 4,
    };
    enum Result : qint64 {
        ResultUnknownState = 0,
        ResultPassed = 1,
        ResultPrinterProblem = 2,
        ResultPrinterBusy = 3,
        ResultPaperNotLoaded = 4,
        ResultRecoverableProblem = 5,
    };
    static inline const QString CheckingOptionKey = QStringLiteral("KRPrinterStateCheckingManagerCheckingOptionKey");
    static inline const QString ResultKey = QStringLiteral("KRPrinterStateCheckingManagerResultKey");
    static inline const QString DescriptionKey = QStringLiteral("KRPrinterStateCheckingManagerDescriptionKey");
    // With a paper mismatch: the loaded and the chosen paper by their names, for the user.
    static inline const QString PapersDescriptionKey = QStringLiteral("KRPrinterStateCheckingManagerPapersDescriptionKey");
    static inline const QString ErrorDomain = QStringLiteral("KRPrinterStateCheckingManagerErrorDomain");
    // The printer could not be reached; any other loader failure; a run asked for while one runs.
    static constexpr qint64 ErrorUnreachable = -2;
    static constexpr qint64 ErrorLoaderFailed = -1;
    static constexpr qint64 ErrorAlreadyChecking = -3;
    // The object read for the busy check: the laser printer's current job.
    static inline const QString CurrentJobOID = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.4.2.1.1.6.2.1.1.0");

    // Called once per finished check with the result (or an error), whether checks remain, and a
    // go-on flag set beforehand; clearing it ends the run.
    using CompletionHandler = std::function<void(const QVariantMap &result, const platform::ErrorPtr &error, bool hasMoreChecks, bool *goOn)>;
    // Makes the loader that answers one status key for a printer; null when it has none.
    using StatusProviderFactory = std::function<std::shared_ptr<GBStatusProvider>(const GBPrinter &printer, const QString &key)>;

    static std::shared_ptr<KRPrinterStateCheckingManager> printerStateCheckingManagerWithPrinter(const std::shared_ptr<GBPrinter> &printer);
    explicit KRPrinterStateCheckingManager(const std::shared_ptr<GBPrinter> &printer);
    ~KRPrinterStateCheckingManager() override;

    const std::shared_ptr<GBPrinter> &printer() const { return m_printer; }
    KRPrinterStateCheckingManagerDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(KRPrinterStateCheckingManagerDataSource *dataSource) { m_dataSource = dataSource; }
    QList<KRIPAddressPtr> IPAddresses() const;
    std::shared_ptr<GBPrintInfo> printInfo() const;
    bool isStarted() const { return m_started; }

    // Runs the checks of the option bits in the order 1, 2, 4. A call while a run is going is
    // answered at once with ErrorAlreadyChecking and changes nothing.
    void checkPrinterStateWithOptions(quint64 options, CompletionHandler completionHandler);
    // Stops the run without calling the handler.
    void cancelPrinterStateChecking();

    // The tray comparison of the settings check, on its own.
    static QVariantMap validateSettingsWithTrayState(const GBTrayState &trayState, GBPrintInfo &printInfo);

    // Tests replace how the loaders are made; null restores the printer's own loaders.
    static void setStatusProviderFactory(StatusProviderFactory factory);

private:
    void processNextInvocation();
    void finishPrinterStateChecking();
    void didFinishCheckingWithResult(const QVariantMap &result, const platform::ErrorPtr &error);
    void checkCorinState();
    void didCheckCorinState(const GBSNMPResponcePtr &response);
    void checkPrinterStatus();
    void validateSettings();
    std::shared_ptr<GBStatusProvider> providerForKey(const QString &key);
    std::shared_ptr<GBSNMPService> SNMPService();

    void statusProvider(GBStatusProvider *provider, const QVariant &value, const QString &key, const platform::ErrorPtr &error) override;
    void SNMPRequest(const std::shared_ptr<GBSNMPRequestBase> &request, const GBSNMPResponcePtr &responce) override;
    void SNMPRequestTimeoutDidExpire(const std::shared_ptr<GBSNMPRequestBase> &request) override;

    std::shared_ptr<GBPrinter> m_printer;
    KRPrinterStateCheckingManagerDataSource *m_dataSource = nullptr;
    bool m_started = false;
    CompletionHandler m_completionHandler;
    QList<quint64> m_checkingInvocationsQueue;
    // By status key: printer status, supplies state, tray state.
    QMap<QString, std::shared_ptr<GBStatusProvider>> m_loaders;
    std::shared_ptr<GBSNMPService> m_SNMPService;
    GBSNMPRequestPtr m_busyRequest;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
