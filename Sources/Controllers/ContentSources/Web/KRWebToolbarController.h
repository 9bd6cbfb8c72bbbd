#pragma once

#include "Sources/ui/KRViewController.h"

#include "platform/Error.h"

#include <QtCore/QUrl>

#include <memory>

class KRWebToolbarController;

// What the toolbar asks of the browser; every call is optional.
class KRWebToolbarControllerDelegate
{
public:
    virtual ~KRWebToolbarControllerDelegate() = default;
    virtual void webToolbarControllerDidRequestPrint(KRWebToolbarController *) { }
    virtual void webToolbarControllerDidRequestGoForward(KRWebToolbarController *) { }
    virtual void webToolbarControllerDidRequestGoBackward(KRWebToolbarController *) { }
    virtual void webToolbarControllerDidRequestStopLoading(KRWebToolbarController *) { }
    virtual void webToolbarControllerDidRequestReload(KRWebToolbarController *) { }
    virtual void webToolbarControllerDidRequestSearchWithText(KRWebToolbarController *, const QString &) { }
    virtual void webToolbarControllerDidRequestLoadingURL(KRWebToolbarController *, const QUrl &) { }
    // The address is empty when the typed text made none.
    virtual void webToolbarControllerDidEnterInvalidURL(
        KRWebToolbarController *, const QUrl &, const platform::ErrorPtr &)
    { }
    virtual void webToolbarControllerRequestSetupCancelButton(KRWebToolbarController *) { }
    virtual void webToolbarControllerRequestRemoveCancelButton(KRWebToolbarController *) { }
    virtual void webToolbarControllerDidCancelEditing(KRWebToolbarController *) { }
    virtual QString currentDocumentTitleForToolbarController(KRWebToolbarController *) { return {}; }
};

// The browser's toolbar: the address field with reload and stop, back and forward, the lock of
// a secure page and, on a tablet, a search field and a print button. It reports every request to
// its delegate and never loads anything itself.
class KRWebToolbarController : public KRViewController
{
    Q_OBJECT

public:
    // The tablet's toolbar on a tablet, else the phone's.
    static std::shared_ptr<KRWebToolbarController> webToolbarController();
    // On a phone the toolbar is styled by its own builder; the tablet's uses the default one.
    static void registerUIBuilder();

    KRWebToolbarControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRWebToolbarControllerDelegate *delegate) { m_delegate = delegate; }

    bool shouldAutorotate() const override { return true; }

    virtual QUrl URL() const = 0;
    virtual void setURL(const QUrl &URL) = 0;
    virtual bool isGoingForwardEnabled() const = 0;
    virtual void setGoingForwardEnabled(bool enabled) = 0;
    virtual bool isGoingBackwardEnabled() const = 0;
    virtual void setGoingBackwardEnabled(bool enabled) = 0;
    virtual bool canPrint() const = 0;
    virtual void setCanPrint(bool canPrint) = 0;
    virtual bool showsProgress() const = 0;
    virtual void setShowsProgress(bool shows) = 0;
    virtual bool isShowingEncryptionLock() const = 0;
    virtual void setShowingEncryptionLock(bool showing) = 0;
    virtual void cancelEditing(platform::ui::View *sender) = 0;

private:
    KRWebToolbarControllerDelegate *m_delegate = nullptr;
};
