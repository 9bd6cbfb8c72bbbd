#pragma once

// Shared fakes of the print progress tests: documents, a loader, and a progress controller that
// records what it is asked to show.
#include "KRPrintProgressControllerBase.h"

#include "../../Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "GBPrintJobQueueBinding.h"
#include "KRPrintJobQueue.h"

#include "foundation/KRFile.h"
#include "JobsTestText.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace printprogresstest {

class Document : public KRDocumentInfoBinding
{
public:
    QString name = QStringLiteral("Report");
    QString mime = QStringLiteral("application/pdf");
    QString extension = QStringLiteral("pdf");
    bool image = false;
    bool web = false;
    std::shared_ptr<KRFile> attachedFile;

    static std::shared_ptr<Document> photo(const QString &name = QStringLiteral("Beach"))
    {
        auto made = std::make_shared<Document>();
        made->name = name;
        made->mime = QStringLiteral("image/jpeg");
        made->extension = QStringLiteral("jpeg");
        made->image = true;
        return made;
    }

    QString contentTitle() const override { return name; }
    bool isImagePrintableContent() const override { return false; }
    QImage imageContent() const override { return {}; }
    QTransform imageContentTransform() const override { return {}; }
    QRectF selectedImageArea() const override { return {}; }
    bool isFilePrintableContent() const override { return true; }
    QString contentMIMEType() const override { return mime; }
    std::shared_ptr<KRFile> contentFile() const override { return attachedFile; }
    bool isValid() const override { return true; }
    QString MIMEType() const override { return mime; }
    quint64 numberOfPages() const override { return 2; }
    QString title() const override { return name; }
    bool isPDFUTI() const override { return mime == QLatin1String("application/pdf"); }
    bool isImageUTI() const override { return image; }
    QTransform imageTransform() const override { return {}; }
    QString UTIFileNameExtension() const override { return extension; }
    bool isWebContentUTI() const override { return web; }
    bool isImageDocumentInfo() const override { return image; }
    std::shared_ptr<KRFile> file() const override { return attachedFile; }
};

// Loads each document at once unless it holds.
class Loader : public KRDocumentManagerBinding
{
public:
    explicit Loader(QList<KRDocumentInfoBindingPtr> infos)
        : infos(std::move(infos))
    { }
    QList<KRDocumentInfoBindingPtr> infos;
    KRDocumentManagerBindingDelegate *delegate = nullptr;
    KRDocumentInfoBindingPtr current;
    bool holds = false;

    void setDelegate(KRDocumentManagerBindingDelegate *d) override { delegate = d; }
    void cancel() override { }
    void load() override
    {
        if (delegate && !holds)
            delegate->documentManagerDidLoadDocument(this, current, current);
    }
    quint64 numberOfDocumentInfos() const override { return quint64(infos.size()); }
    QList<KRDocumentInfoBindingPtr> documentInfos() const override { return infos; }
    KRDocumentInfoBindingPtr documentInfoAtIndex(quint64 index) const override { return infos.value(qsizetype(index)); }
    void setCurrentDocumentInfo(const KRDocumentInfoBindingPtr &info) override { current = info; }
    GBPrintService::PreviewJobPtr previewJob() const override { return nullptr; }
    bool isPreviewJobCanBePrinted() const override { return false; }
};

// Installs the loader factory for the scope of a test.
struct ScopedLoader
{
    ScopedLoader()
    {
        KRDocumentManagerBinding::setFactory([](const QList<KRDocumentInfoBindingPtr> &infos,
                                                 const GBPrintInfo::Ptr &) { return std::make_shared<Loader>(infos); });
    }
    ~ScopedLoader() { KRDocumentManagerBinding::setFactory(nullptr); }
};

// A real print queue of the test's own in place of the shared one, for the scope: a job a failed
// or slow print leaves behind cannot hold up the tests that print through the shared queue.
struct ScopedOwnPrintQueue
{
    std::shared_ptr<KRPrintJobQueue> queue = std::make_shared<KRPrintJobQueue>();
    ScopedOwnPrintQueue() { GBPrintJobQueueBinding::setSharedQueue(queue); }
    ~ScopedOwnPrintQueue() { GBPrintJobQueueBinding::setSharedQueue(nullptr); }
    ScopedOwnPrintQueue(const ScopedOwnPrintQueue &) = delete;
    ScopedOwnPrintQueue &operator=(const ScopedOwnPrintQueue &) = delete;
};

// A raster service that prints several documents together unless told otherwise.
class ProgressPrintService : public FakePrintService
{
public:
    explicit ProgressPrintService(const QString &serial)
        : FakePrintService(GBPrintService::TRAKPrintServiceType, serial)
    { }
    bool together = true;
    bool canPrintContentOfMIMEType(const QString &) const override { return true; }
    bool supportsMultipleDocumentPrintingForMIMEType(const QString &) const override { return together; }
};

// Records the display operations, one line each.
class RecordingProgressController : public KRPrintProgressControllerBase
{
public:
    using KRPrintProgressControllerBase::hasDelayedCall;
    using KRPrintProgressControllerBase::KRPrintProgressControllerBase;

    QStringList shown;
    bool inBackground = false;

    void updateWithStatus(const QString &status) override { shown << QStringLiteral("status ") + status; }
    void updateWithStatus(const QString &status, double progress) override
    {
        shown << QStringLiteral("status %1 %2").arg(status).arg(progress);
    }
    void showWarningWithWarningInfo(const KRPrintProgressWarningInfoPtr &info) override
    {
        shown << QStringLiteral("warning %1/%2/%3/%4")
                     .arg(info->title(), info->message(), info->actionTitle(), info->cancelTitle());
    }
    void hideWarning() override
    {
        KRPrintProgressControllerBase::hideWarning();
        shown << QStringLiteral("hide warning");
    }
    void showErrorWithTitle(const QString &title, const QString &message, const QString &action) override
    {
        shown << QStringLiteral("error %1/%2/%3").arg(title, message, action);
    }
    void hideError() override { shown << QStringLiteral("hide error"); }
    void finishPrinting() override { shown << QStringLiteral("finish"); }
    void cancelPrinting() override
    {
        KRPrintProgressControllerBase::cancelPrinting();
        shown << QStringLiteral("cancel");
    }
    bool isApplicationInBackground() const override { return inBackground; }

    // The lines without the hide calls.
    QStringList visible() const
    {
        QStringList lines;
        for (const QString &line : shown)
            if (!line.startsWith(QLatin1String("hide")))
                lines << line;
        return lines;
    }
};

// Records what the progress screen tells its delegate; may let the screen go when it ends.
struct ProgressDelegateRecorder : KRPrintProgressControllerDelegate
{
    QStringList calls;
    QList<QVariantMap> results;
    std::shared_ptr<KRPrintProgressController> owned;

    void printProgressControllerWillStart(KRPrintProgressController *) override { calls << QStringLiteral("start"); }
    void printProgressControllerWillStop(KRPrintProgressController *) override { calls << QStringLiteral("stop"); }
    void printProgressControllerDidFinish(KRPrintProgressController *, const QVariantMap &result) override
    {
        calls << QStringLiteral("finish");
        results << result;
        owned.reset();
    }
};

using jobstesttext::text;

// The phone screen comes up once the blurred picture made on the background queue is back on the
// main thread.
inline void waitForPresentation()
{
    platform::Dispatch::waitForGlobalQueue();
    QCoreApplication::sendPostedEvents();
}

} // namespace printprogresstest
