/*
 * Lets tests run preview holders without a page load, a spool run or a PDF holder, by putting
 * scripted objects in their place. The web view and the spool generator record what they are
 * asked, and the test then calls the play methods to send the delegate callbacks itself. The two
 * scoped classes swap the factories of web views and PDF holders while they live, so each must
 * exist before the code under test creates such an object.
 */
#pragma once

#include "Sources/preview/KRPreviewHolderController.h"
#include "Sources/preview/KRWebView.h"

#include "documents/Spooling/KRDocumentSpoolGenerator.h"
#include "foundation/KRFile.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

// A web view that loads nothing: it records what the holder asks and the test plays the page's
// side (starts, finishes, failures).
class ScriptedPreviewWebView : public KRWebView
{
public:
    using KRWebView::KRWebView;

    // Identity only: a page that held its document would keep it, and the document keeps the page.
    QList<const KRDocumentInfo *> loads;
    QStringList scripts;
    int stops = 0;
    platform::ErrorPtr loadFailure; // set: the next load cannot start
    QUrl shown;

    bool loadDocumentInfo(const KRDocumentInfoPtr &documentInfo, platform::ErrorPtr *error) override
    {
        // The failure is not cleared here, so later loads fail too until the test resets it. A
        // refused load leaves loads and shown as they were.
        if (loadFailure) {
            platform::setError(error, loadFailure);
            return false;
        }
        loads << documentInfo.get();
        const auto file = documentInfo ? documentInfo->file() : nullptr;
        shown = file ? QUrl::fromLocalFile(file->path()) : QUrl(QStringLiteral("about:blank"));
        return true;
    }
    QUrl request() const override { return shown; }
    void stopLoading() override { ++stops; }
    // The completion callback is never called, so code that waits for a script's result does not
    // go on.
    void stringByEvaluatingJavaScriptFromString(const QString &script, std::function<void(const QString &)>) override
    {
        scripts << script;
    }

    // The play methods call the delegate without a null check, so one must be set first.
    void playStart() { delegate()->webViewDidStartLoad(this); }
    void playFinish() { delegate()->webViewDidFinishLoad(this); }
    void playFailure(const platform::ErrorPtr &error) { delegate()->webViewDidFailLoadWithError(this, error); }
};

// Makes every KRWebView::create() a scripted view while it lives; remembers the views made.
class ScopedScriptedWebViews
{
public:
    ScopedScriptedWebViews()
    {
        // The lambda captures this, which is why the destructor has to clear the maker before the
        // object goes.
        KRWebView::setMaker([this](const QRectF &frame) -> KRWebView * {
            auto *view = new ScriptedPreviewWebView(frame);
            made << view;
            return view;
        });
    }
    ~ScopedScriptedWebViews() { KRWebView::setMaker(nullptr); }

    // The last view made, null when none was made or it is gone.
    ScriptedPreviewWebView *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
    // QPointer turns null when a view is deleted but its entry stays, so the size still counts all
    // views made.
    QList<QPointer<ScriptedPreviewWebView>> made;
};

// A spool generator whose answers the test sets and whose completion it plays.
class ScriptedSpoolGenerator : public KRDocumentSpoolGenerator
{
public:
    using KRDocumentSpoolGenerator::KRDocumentSpoolGenerator;

    bool external = false;
    bool mainThread = false;
    bool needsRespool = true;
    bool spooling = false;
    KRDocumentInfoPtr cached;
    KRDocumentInfoPtr output;
    QList<GBPrintInfo::Ptr> starts;
    int cancels = 0;

    void startPreviewSpoolGeneration(const std::shared_ptr<GBPrintInfo> &printInfo) override
    {
        starts << printInfo;
        spooling = true;
    }
    void cancelSpoolGeneration() override
    {
        // Only a cancel during a running spool counts: start, cancel, cancel gives 1.
        if (spooling)
            ++cancels;
        spooling = false;
    }
    bool needsPreviewRespoolForPrintInfo(const std::shared_ptr<GBPrintInfo> &) override { return needsRespool; }
    bool isExternalPreviewRenderingRequiredForPrintInfo(const std::shared_ptr<GBPrintInfo> &) const override
    {
        return external;
    }
    bool isPreviewRenderingInMainThreadForPrintInfo(const std::shared_ptr<GBPrintInfo> &) const override
    {
        return mainThread;
    }
    KRDocumentInfoPtr cachedPreviewOutputDocumentInfoForPrintInfo(const std::shared_ptr<GBPrintInfo> &) const override
    {
        return cached;
    }
    bool isSpooling() const override { return spooling; }
    KRDocumentInfoPtr outputDocumentInfo() const override { return output; }

    // Sends the state callback without touching spooling. startPreviewSpoolGeneration() sends
    // nothing itself, so the test calls this when the delegates are to hear of a start.
    void playState()
    {
        delegates().makeDelegatesPerform(&KRDocumentSpoolGeneratorDelegate::spoolGenerationStateDidChange, this);
    }
    void playCompletion(const KRDocumentInfoPtr &result, const platform::ErrorPtr &error = nullptr)
    {
        // State changes before the delegates are told, so one that asks isSpooling() or
        // outputDocumentInfo() inside the callback sees the finished run. cached stays as the test
        // set it.
        spooling = false;
        output = result;
        delegates().makeDelegatesPerform(
            &KRDocumentSpoolGeneratorDelegate::spoolGeneratorDidCompleteWithError, this, error);
    }
};

// Stands in for the PDF page holder under its class name while it lives.
class StandInPDFHolder : public KRPreviewHolderController
{
public:
    StandInPDFHolder(const KRDocumentInfoList &documentInfos, const GBPrintInfo::Ptr &printInfo)
        : m_documentInfos(documentInfos)
        , m_printInfo(printInfo)
    {
        // Unequal sides, so that swapping width and height would show.
        setProperty("paperBorderDepth", QSizeF(7, 9));
    }

    QList<GBPrintInfo::Ptr> applied;

    KRPreviewHolderControllerDelegate *delegate() const override { return nullptr; }
    void setDelegate(KRPreviewHolderControllerDelegate *) override { }
    KRDocumentInfoList documentInfos() const override { return m_documentInfos; }
    KRDocumentInfoPtr documentInfo() const override
    {
        return m_documentInfos.isEmpty() ? nullptr : m_documentInfos.last();
    }
    int numberOfDocuments() const override { return int(m_documentInfos.size()); }
    GBPrintInfo::Ptr printInfo() const override { return m_printInfo; }
    std::shared_ptr<GBPrinter> printer() const override { return nullptr; }
    void setPrinter(const std::shared_ptr<GBPrinter> &) override { }
    void applyPrintInfo(const GBPrintInfo::Ptr &printInfo) override
    {
        // applied keeps every call in order, also a repeated one; printInfo() gives the latest.
        applied << printInfo;
        m_printInfo = printInfo;
    }

private:
    KRDocumentInfoList m_documentInfos;
    GBPrintInfo::Ptr m_printInfo;
};

// Registers a maker of StandInPDFHolder under name() while it lives and puts the earlier maker
// back at the end.
class ScopedStandInPDFHolders
{
public:
    // The earlier maker is read in the initialiser list, before the body replaces it.
    ScopedStandInPDFHolders()
        : m_before(KRPreviewHolderController::holderClassMaker(name()))
    {
        KRPreviewHolderController::registerHolderClass(name(),
            [this](const KRDocumentInfoList &documentInfos, const std::optional<KRDocumentInfoList> &,
                const GBPrintInfo::Ptr &printInfo) -> KRPreviewHolderControllerPtr {
                auto holder = std::make_shared<StandInPDFHolder>(documentInfos, printInfo);
                // Shared ownership keeps each holder readable after the code under test has let go
                // of it.
                made << holder;
                return holder;
            });
    }
    ~ScopedStandInPDFHolders()
    {
        KRPreviewHolderController::unregisterHolderClass(name());
        KRPreviewHolderController::registerHolderClass(name(), m_before);
    }
    static QString name() { return QStringLiteral("KRPreviewHolderPDFController"); }

    QList<std::shared_ptr<StandInPDFHolder>> made;

private:
    KRPreviewHolderController::Maker m_before;
};
