#pragma once

#include "TRAKDataSender.h"

#include <QtCore/QMap>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class GBModelInfo;
class GBPaper;
class TRAKJobProcessing;
class TRAKPrintSettingsConstrains;
class GBPrintInfo;
class TRAKPrintContext;
namespace trak {
class PrintContext;
}

// Stream events of a print context's job; every method is optional.
class TRAKPrintContextDelegate
{
public:
    virtual ~TRAKPrintContextDelegate() = default;
    virtual void printingDidCompleteForPrintContext(TRAKPrintContext *context) { Q_UNUSED(context); }
    virtual void errorDidOccurInPrintContext(TRAKPrintContext *context, const platform::ErrorPtr &error)
    {
        Q_UNUSED(context);
        Q_UNUSED(error);
    }
    virtual void notificationReceivedInPrintContext(TRAKPrintContext *context, const QVariant &info)
    {
        Q_UNUSED(context);
        Q_UNUSED(info);
    }
    virtual void printContextNotResponding(TRAKPrintContext *context, double timeout)
    {
        Q_UNUSED(context);
        Q_UNUSED(timeout);
    }
};

// One raster-kit print context for a print service or a job: selects the family, translates the
// named print settings into the kit's values and back, answers the page geometry and passes the
// data sender's events on. Not shared between threads: a job takes a context of its own so that
// settings queries on the main thread cannot change what it prints.
class TRAKPrintContext : private TRAKDataSenderDelegate
{
public:
    // The kit's families and models.
    static QStringList supportedFamilies();
    static QStringList supportedModelNames();
    static QMap<QString, QStringList> supportedModelsByFamilies();

    static const QStringList &knownQualityNames();
    static const QStringList &knownMediaNames();
    static const QStringList &knownColorModeNames();
    static const QStringList &knownPaperSizeNames();
    static const QStringList &extendedPaperSizeNames();

    static std::optional<QVariantMap> capabilitiesFromDeviceID(const QString &deviceID);
    static std::optional<QVariantMap> capabilitiesFromBasicDeviceID(const QString &deviceID);

    // Null on every failure.
    static std::unique_ptr<TRAKPrintContext> create();
    static std::unique_ptr<TRAKPrintContext> printContextForModelInfo(
        const GBModelInfo *modelInfo, const QString &deviceID);
    static std::unique_ptr<TRAKPrintContext> printContextForPDLMimeTypes(const QStringList &mimeTypes);

    // A context of the job's own for the same printer: same family, model name, capabilities and
    // duplex unit, with its own kit context and data sender. Settings queries on this context then
    // cannot change what a job prints. Null when the printer cannot be selected again.
    std::unique_ptr<TRAKPrintContext> printContextForJob() const;

    ~TRAKPrintContext() override;
    TRAKPrintContext(const TRAKPrintContext &) = delete;
    TRAKPrintContext &operator=(const TRAKPrintContext &) = delete;

    QString modelName() const { return m_modelName; }
    trak::PrintContext *trakPrintContext() const { return m_context.get(); }
    // The family name of the selected printer type; empty without one.
    QString trakPrinterType() const;
    const std::shared_ptr<TRAKDataSender> &dataSender() const { return m_dataSender; }
    QVariantMap deviceCapabilities() const { return m_deviceCapabilities; }
    TRAKPrintContextDelegate *delegate() const { return m_delegate; }
    void setDelegate(TRAKPrintContextDelegate *delegate) { m_delegate = delegate; }
    bool isDuplexerInstalled() const { return m_duplexInstalled; }
    void setDuplexInstalled(bool installed);

    // Inches, dots per inch and pixels.
    QSizeF paperSize() const;
    QSizeF pageSize() const;
    QPointF topLeftMargin() const;
    QSizeF outputDPI() const;
    QRectF pageRect() const;
    QSizeF imageablePageArea() const;

    static int qualityValueForName(const QString &name);
    static int mediaTypeValueForName(const QString &name);
    static int colorModeValueForName(const QString &name);
    static int mediaSourceValueForName(const QString &name);
    static int duplexModeValueForName(const QString &name);
    // -1 for a name outside the paper list; a "-borderless" name sets isFullBleed.
    static int paperSizeValueForName(const QString &name, bool *isFullBleed = nullptr);
    QString qualityName() const;
    QString mediaTypeName() const;
    QString colorModeName() const;
    QString mediaSourceName() const;
    QString duplexModeName() const;
    QString paperSizeName() const;
    bool setPaperSizeNamed(const QString &name);
    bool isFullBleedEnabled() const;
    bool isFullBleedAvailable();
    QStringList supportedPaperSizes() const;
    QStringList supportedPaperTypes() const;
    bool allowsTwoSidedPrintingForSelectedPaper() const;
    bool isMonochrome() const;
    bool isLongEdgeDuplexAutorotationEnabled() const;
    int defaultPageOrder() const;
    QStringList availablePaperSizes();
    QList<GBPaper> buildAvailablePapers();
    GBPaper makePaperSelectedInContextWithName(const QString &name) const;
    QVariantMap currentSettings() const;

    bool applyPrintInfo(const GBPrintInfo &printInfo);
    bool applyPaperSizeFromPrintInfo(const GBPrintInfo &printInfo);
    bool applyPrintSettingsFromPrintInfo(const GBPrintInfo &printInfo);

    // Null when the print info's paper cannot be applied. The paper, tray and mode in force
    // before are put back.
    std::shared_ptr<TRAKPrintSettingsConstrains> printSettingsConstrainsForPrintInfo(GBPrintInfo *printInfo);
    std::shared_ptr<TRAKPrintSettingsConstrains> printModesConstrainsForPrintInfo(GBPrintInfo *printInfo);
    void constrainPaperTrays(TRAKPrintSettingsConstrains &constrains, GBPrintInfo &printInfo);
    void constrainPrintModes(TRAKPrintSettingsConstrains &constrains, GBPrintInfo &printInfo);

    // One job: false for a null processor. beginJob applies the job's paper and settings as far
    // as the kit takes them and answers the processor's begin; processJob fails when a page does.
    bool beginJob(TRAKJobProcessing *processor);
    bool processJob(TRAKJobProcessing *processor);
    bool finishJob(TRAKJobProcessing *processor);

    void setInputStream(std::shared_ptr<platform::InputStream> input, std::shared_ptr<platform::OutputStream> output,
        platform::RunLoop *runLoop = nullptr, const QString &mode = {});
    void resetStreamsData();
    void prepareForDataSending();
    void cancelPendingOperations();
    void enterCancelMode();
    void reportJobState(const QVariantMap &state);
    // The number the job's header gave the job in the printer (laser families only).
    std::optional<quint64> sentJobNumber() const;

private:
    TRAKPrintContext();
    bool initialise();
    std::shared_ptr<TRAKPrintSettingsConstrains> constrainsForPrintInfo(GBPrintInfo *printInfo, bool withTrays);
    void dataSenderDidCompleteSending(TRAKDataSender *sender) override;
    void dataSenderErrorDidOccur(TRAKDataSender *sender, const platform::ErrorPtr &error) override;
    void dataSenderJobNotification(TRAKDataSender *sender, const QVariant &info) override;
    void dataSenderNotResponding(TRAKDataSender *sender, double timeout) override;

    // How the printer was selected, so that a job's context can select it again.
    enum class Selection { None, Name, DeviceID, PDLTypes };
    Selection m_selection = Selection::None;
    QString m_selectionText;
    QStringList m_selectionTypes;

    QString m_modelName;
    std::shared_ptr<TRAKDataSender> m_dataSender;
    std::unique_ptr<trak::PrintContext> m_context;
    TRAKPrintContextDelegate *m_delegate = nullptr;
    QVariantMap m_deviceCapabilities;
    bool m_duplexInstalled = false;
};
