#pragma once

#include "GBCloudPrintPrinter.h"
#include "GBCloudPrintPrinterReferences.h"
#include "MPCPCompositeOperation.h"

#include <QtCore/QVariantMap>

#include <optional>

class GBCPPrinterAttributesResolver;

// What the owner of a resolver answers and hears, on the resolver's thread. A question left
// unanswered (null) counts as yes.
class GBCPPrinterAttributesResolverDelegate
{
public:
    virtual ~GBCPPrinterAttributesResolverDelegate() = default;
    virtual void printerAttributesResolverWillResolve(GBCPPrinterAttributesResolver *) { }
    virtual std::optional<bool> printerAttributesResolverShouldResolveEmail(GBCPPrinterAttributesResolver *)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> printerAttributesResolverShouldResolveProcessingElements(
        GBCPPrinterAttributesResolver *)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> printerAttributesResolverShouldResolveStatus(GBCPPrinterAttributesResolver *)
    {
        return std::nullopt;
    }
    virtual void printerAttributesResolverDidResolveAttributes(GBCPPrinterAttributesResolver *, const QVariantMap &) { }
    virtual void printerAttributesResolverDidFinishWithError(
        GBCPPrinterAttributesResolver *, const platform::ErrorPtr &)
    { }
};

// Reads one cloud printer, from its e-mail address (through the printers registered under it) or
// from its link, then the details its delegate asks for, one request after the other, and
// flattens what it read into the printer attributes record. Used on one thread.
class GBCPPrinterAttributesResolver : public MPCPOperationDelegate
{
public:
    enum Status : qint32 { NotStarted = 0, Resolving = 1, Resolved = 2, Failed = 3 };

    GBCPPrinterAttributesResolver();
    // Null for an empty address or link.
    static std::unique_ptr<GBCPPrinterAttributesResolver> createWithPrinterEmail(const QString &email);
    static std::unique_ptr<GBCPPrinterAttributesResolver> createWithPrinterLink(const QString &link);
    // Pending requests are dropped and the delegate hears nothing more.
    ~GBCPPrinterAttributesResolver() override;
    GBCPPrinterAttributesResolver(const GBCPPrinterAttributesResolver &) = delete;
    GBCPPrinterAttributesResolver &operator=(const GBCPPrinterAttributesResolver &) = delete;

    void start();

    GBCPPrinterAttributesResolverDelegate *delegate() const { return m_delegate; }
    void setDelegate(GBCPPrinterAttributesResolverDelegate *delegate) { m_delegate = delegate; }
    Status status() const { return m_status; }
    const std::shared_ptr<GBCloudPrintPrinter> &printer();
    const std::shared_ptr<GBCloudPrintPrinterReferences> &printers();
    // Null until the first successful run.
    const std::optional<QVariantMap> &attributes() const { return m_attributes; }
    const std::shared_ptr<MPCPCompositeOperation> &operation() const { return m_operation; }
    void setOperation(std::shared_ptr<MPCPCompositeOperation> operation);
    std::shared_ptr<GBCloudPrintServiceManager> serviceManager() const;

    // What was read, each null (or empty) when missing.
    QString email();
    QString link();
    QString name();
    QString info();
    QString makeAndModel();
    QString moreInfo();
    QString modelNumber();
    QString serialNumber();
    QString printerID();
    QString UILanguage();
    QVariantMap location();
    QVariantMap geoLocation();
    QVariantMap processingElementsSupported();
    QVariantMap printerStatus();
    QVariantList inputBinSupported();

    void operationWillStart(MPCPOperation *operation) override;
    void operationDidFinish(MPCPOperation *operation) override;
    void operationDidFailWithError(MPCPOperation *operation, const platform::ErrorPtr &error) override;
    void compositeOperationDidPerformOperation(MPCPCompositeOperation *composite, MPCPOperation *operation) override;

private:
    QList<MPCPOperationPtr> detailOperations();
    QList<MPCPOperationPtr> operationsWithLink(const QString &link);
    QList<MPCPOperationPtr> operationsWithEmail(const QString &email);
    bool shouldResolveEmail();
    bool shouldResolveProcessingElements();
    bool shouldResolveStatus();
    void fillAttributes();

    std::shared_ptr<GBCloudPrintPrinter> m_printer;
    std::shared_ptr<GBCloudPrintPrinterReferences> m_printers;
    std::optional<QVariantMap> m_attributes;
    std::shared_ptr<MPCPCompositeOperation> m_operation;
    GBCPPrinterAttributesResolverDelegate *m_delegate = nullptr;
    Status m_status = NotStarted;
};
