#pragma once

#include "KRDocumentInteractionManager.h"

#include "Sources/preview/KRContentPreviewController.h"
#include "Sources/shell/KRContentSourceBase.h"

#include <functional>
#include <memory>

namespace platform {
struct Notification;
}

class KRIntentSuggestionViewController;

// Shows each document another program hands over in the content preview, from which the user
// prints it: on phones presented over whatever is on screen, on tablets in a column beside the
// document's description. Registered with the content sources but never listed.
class KRIntentContentSource : public KRContentSourceBase,
                              public KRContentPreviewControllerDelegate,
                              public KRDocumentInteractionManagerDelegate
{
public:
    static inline const QString ClassName = QStringLiteral("KRIntentContentSource");
    static inline const QString SourceName = QStringLiteral("Print intent");
    static inline const QString ScreenPath = QStringLiteral("/intent");
    static inline const QString ContentSourceDimension = QStringLiteral("Intent");

    KRIntentContentSource();
    ~KRIntentContentSource() override;

    bool isAvailable() const override { return false; }
    void contentSourceDidDismiss() override { cleanUp(); }

    void documentInteractionManager(KRDocumentInteractionManager *manager, const QString &path) override;
    void contentPreviewControllerShouldClose(KRContentPreviewController *controller) override;

    // Dismisses the preview's holder from its presenter, then forgets both.
    void closePreviewControllerAnimated(bool animated, std::function<void()> completion = {});
    void cleanUp();
    void printJobProgressDidFinish(const platform::Notification &notification);
    // Phones: everything presented above the home screen goes and its stack returns to its root.
    static void goToHomeScreen();

    KRContentPreviewControllerPtr previewController() const { return m_previewController; }
    std::shared_ptr<platform::ui::ViewController> previewControllerHolder() const { return m_previewControllerHolder; }
    std::shared_ptr<KRIntentSuggestionViewController> intentViewController() const { return m_intentViewController; }

private:
    void showOnTablet(const KRDocumentInfoPtr &documentInfo, const KRContentPreviewControllerPtr &preview);
    void showOnPhone(const KRContentPreviewControllerPtr &preview);

    KRContentPreviewControllerPtr m_previewController;
    std::shared_ptr<platform::ui::ViewController> m_previewControllerHolder;
    std::shared_ptr<KRIntentSuggestionViewController> m_intentViewController;
    // Completions that outlive the source find it gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
