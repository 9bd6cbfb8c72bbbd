#pragma once

#include "KRGadgetsHolder.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

#include <QtCore/QPointer>

class KRContentSourcesGadgetsHolder;
class KRNotificationsGadgetsHolder;
class KRPrinterSelectionGadgetsHolder;
class KRToolsGadgetsHolder;

inline const QString KRGadgetsHolderWantsToShowHomeScreenNotification
    = QStringLiteral("KRGadgetsHolderWantsToShowHomeScreenNotification");

// The four sub-holders of a page: on the home page the title bar, the source grid, the printer
// band and the notification panels; in the sidebar the source column, the badge and the gear on a
// dark strip, where a swipe to the right asks to go back to the home page.
class KRHomeScreenGadgetsHolder : public KRGadgetsHolder, public platform::ui::GestureRecognizerDelegate
{
    Q_OBJECT

public:
    using KRGadgetsHolder::KRGadgetsHolder;
    ~KRHomeScreenGadgetsHolder() override;

    void viewDidLoad() override;
    void setupAutoresizingMask() override;
    void update() override;
    void setupBackground();
    void layoutGadgets() override;
    void handleGesture();
    std::optional<bool> gestureRecognizerShouldBegin(platform::ui::GestureRecognizer *recognizer) override;

    std::shared_ptr<KRNotificationsGadgetsHolder> notificationsHolder() const;
    std::shared_ptr<KRPrinterSelectionGadgetsHolder> printerSelectionHolder() const;
    std::shared_ptr<KRContentSourcesGadgetsHolder> contentSourcesHolder() const;
    std::shared_ptr<KRToolsGadgetsHolder> toolsHolder() const;
    platform::ui::ImageView *backgroundImageView() const { return m_backgroundImageView.data(); }
    platform::ui::GestureRecognizer *swipeRecognizer() const { return m_swipe.data(); }

private:
    QPointer<platform::ui::ImageView> m_backgroundImageView;
    QPointer<platform::ui::GestureRecognizer> m_swipe;
};
