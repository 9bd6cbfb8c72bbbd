#pragma once

#include "GBPrintInfo.h"
#include "KRDocumentManagerBinding.h"
#include "KRPrintJobHistoryJob.h"

#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class KRPrintProgressController;
namespace platform::ui {
class ViewController;
}

// Keys of the result a progress screen ends with.
namespace KRPrintJobProgressFinishingResultInfo {
inline const QString SuccessKey = QStringLiteral("KRPrintJobProgressFinishingResultInfoSuccessKey");
inline const QString CancelKey = QStringLiteral("KRPrintJobProgressFinishingResultInfoCancelKey");
inline const QString PageNumberKey = QStringLiteral("KRPrintJobProgressFinishingResultInfoPageNumberKey");
// Only from the phone redirect bar's return button: show the preview again, printing is not over.
inline const QString CloseKey = QStringLiteral("KRPrintJobProgressFinishingResultInfoCloseKey");
} // namespace KRPrintJobProgressFinishingResultInfo

// The previews hear their progress screen through this; every method is optional. The screen
// keeps itself alive through each call, so the delegate may release it from inside.
class KRPrintProgressControllerDelegate
{
public:
    virtual ~KRPrintProgressControllerDelegate() = default;
    virtual void printProgressControllerWillStart(KRPrintProgressController *controller) { Q_UNUSED(controller); }
    virtual void printProgressControllerWillStop(KRPrintProgressController *controller) { Q_UNUSED(controller); }
    // The screen has ended: the delegate dismisses and releases it.
    virtual void printProgressControllerDidFinish(KRPrintProgressController *controller, const QVariantMap &resultInfo)
    {
        Q_UNUSED(controller);
        Q_UNUSED(resultInfo);
    }
};

// The progress screen of one print request as the previews see it. Shared: whoever presents it
// holds it, and it holds itself while it tells its delegate.
class KRPrintProgressController : public std::enable_shared_from_this<KRPrintProgressController>
{
public:
    KRPrintProgressController(const QList<KRDocumentInfoBindingPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo);
    virtual ~KRPrintProgressController();
    KRPrintProgressController(const KRPrintProgressController &) = delete;
    KRPrintProgressController &operator=(const KRPrintProgressController &) = delete;

    // Whether any progress screen is presented; incoming URLs are refused meanwhile.
    static bool isActive();
    static void setIsActive(bool active);

    KRPrintProgressControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintProgressControllerDelegate *delegate) { m_delegate = delegate; }

    // Subclasses present, then call the completion.
    virtual void presentAnimated(bool animated, std::function<void()> completion = {});
    virtual void presentAnimated(
        bool animated, platform::ui::ViewController *fromController, std::function<void()> completion = {});
    virtual void dismissAnimated(bool animated, std::function<void()> completion = {});

    virtual void start() { }
    virtual void stop() { }
    virtual void didResolveWarning() { }
    virtual KRPrintJobHistoryJobPtr historyJobToShow() const { return nullptr; }

private:
    KRPrintProgressControllerDelegate *m_delegate = nullptr;
};

using KRPrintProgressControllerPtr = std::shared_ptr<KRPrintProgressController>;
