/*
 * Declares a preview screen that stands between three parties: its own delegate above, the holder
 * it shows, and the printers manager. It is the delegate of both the holder and the manager, so
 * their callbacks arrive here and become a rebuilt holder, a refreshed printer or a close request
 * passed upwards. The documents and print info from the constructor are kept as the material for
 * each holder built. The virtual methods let a subclass change the printer source, the layout or
 * the way a holder is shown while the order of steps stays the same.
 */
#pragma once

#include "KRContentPreviewController.h"
#include "KRPreviewHolderController.h"

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

#include <optional>

class KRContentPreviewHolderController;

// Extends the plain screen delegate with a say in which holder is shown; setDelegate accepts
// either kind.
class KRContentPreviewHolderControllerDelegate : public KRContentPreviewControllerDelegate
{
public:
    // The holder returned is installed instead of the given one; nullopt = not answered.
    virtual std::optional<KRPreviewHolderControllerPtr> contentPreviewControllerWillShowHolderController(
        KRContentPreviewHolderController *, const KRPreviewHolderControllerPtr &)
    {
        // Differs from an optional that contains null: nullopt keeps the proposed holder, a
        // contained null leaves the screen with none.
        return std::nullopt;
    }
};

// A preview screen that hosts one preview holder and keeps it bound to a printer: the current
// printer while it follows the printers manager, else the printer it was given.
class KRContentPreviewHolderController : public KRContentPreviewController,
                                         public KRPreviewHolderControllerDelegate,
                                         public GBPrintersManagerDelegate
{
    Q_OBJECT

public:
    // Just stores its arguments; no holder exists until setupPreviewHolder or a reset runs.
    KRContentPreviewHolderController(const QList<KRDocumentInfoPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRContentPreviewHolderController() override;

    // The rotation of the holder's view for a device orientation (1 portrait, 2 upside down,
    // 3 landscape left, 4 landscape right); nothing for face up, face down and unknown.
    static std::optional<QTransform> holderRotationForDeviceOrientation(int deviceOrientation, bool screenUpsideDown);

    KRContentPreviewControllerDelegate *delegate() const override { return m_delegate; }
    // The pointer isn't owned, so the delegate has to outlive the screen or be reset to null
    // first.
    void setDelegate(KRContentPreviewControllerDelegate *delegate) override { m_delegate = delegate; }
    bool disableUIRotation() const override { return !m_autorotateHolderEnabled; }
    // Doesn't turn the holder at once; the flag is read at the next deviceOrientationChanged.
    void setDisableUIRotation(bool disable) override { m_autorotateHolderEnabled = !disable; }
    QList<KRDocumentInfoPtr> documentInfos() const override { return m_documentInfos; }
    bool isContentValid() const override;

    GBPrintInfo::Ptr initialPrintInfo() const { return m_initialPrintInfo; }
    // Null until a holder exists; the value comes from the holder and may differ from
    // initialPrintInfo.
    GBPrintInfo::Ptr printInfo() const;
    KRPreviewHolderControllerPtr previewHolderController() const { return m_previewHolderController; }
    virtual GBPrinter::Ptr printer() const;
    GBPrintersManager &printersManager() const { return GBPrintersManager::defaultManager(); }
    bool autoupdatingPrinter() const { return m_autoupdatingPrinter; }
    void setAutoupdatingPrinter(bool autoupdating);
    bool autorotateHolderEnabled() const { return m_autorotateHolderEnabled; }
    bool isVisible() const { return m_visible; }
    static bool shouldAutorotateHolder();

    KRPreviewHolderControllerPtr setupPreviewHolder();
    virtual KRPreviewHolderControllerPtr resetPreviewHolderForDocumentInfo(const KRDocumentInfoPtr &documentInfo);
    virtual void showPreviewHolder(KRPreviewHolderControllerPtr holder);
    void dismissPreviewHolder() { setPreviewHolderController(nullptr); }
    void setPreviewHolderController(const KRPreviewHolderControllerPtr &holder);
    virtual void layoutPreviewHolder();
    virtual void update();
    void updateWithPrinter(const GBPrinter::Ptr &printer);
    void updatePreviewWithPrintInfo(const GBPrintInfo::Ptr &printInfo);
    // Turns the holder for the device's present orientation (phones).
    void deviceOrientationChanged();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Holder callbacks.
    void previewHolderControllerDidFailLoadContent(KRPreviewHolderController *, const platform::ErrorPtr &) override;
    void previewHolderControllerDocumentTypeDidChange(
        KRPreviewHolderController *holder, const KRDocumentInfoPtr &documentInfo) override;
    void previewHolderControllerDidChangeContent(KRPreviewHolderController *holder) override;
    void previewHolderControllerShouldClose(KRPreviewHolderController *holder) override;

    // Printers manager callbacks.
    void printersManagerPrinterAvailabilityDidChange(GBPrintersManager *, const GBPrinter::Ptr &, qint32) override;
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &, const GBPrinter::Ptr &, qint32) override;

private:
    void joinPrintersManager(bool join);

    // Starts as the constructor's list and is replaced by the holder's list when its content
    // changes.
    QList<KRDocumentInfoPtr> m_documentInfos;
    GBPrintInfo::Ptr m_initialPrintInfo;
    KRPreviewHolderControllerPtr m_previewHolderController;
    GBPrinter::Ptr m_printer;
    // True from the start, so a new screen follows the manager's current printer from its first
    // appearance.
    bool m_autoupdatingPrinter = true;
    bool m_autorotateHolderEnabled = true;
    // True from viewWillAppear to viewDidDisappear, a wider span than m_appeared, which leaves out
    // both transitions.
    bool m_visible = false;
    // Between viewDidAppear and viewWillDisappear.
    bool m_appeared = false;
    // Remembers the registration, so that joinPrintersManager adds and removes this delegate in
    // pairs.
    bool m_joinedPrintersManager = false;
    KRContentPreviewControllerDelegate *m_delegate = nullptr;
};
