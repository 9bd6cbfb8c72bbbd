#pragma once

#include "Sources/ui/KRViewController.h"

#include <QtCore/QPointer>

namespace platform::ui {
class Label;
class ScrollView;
} // namespace platform::ui

// The legal and privacy text in a read-only, vertically bouncing scroll view. Alone in its
// navigation controller it offers "cClose", which dismisses that navigation controller.
class KRLegalPrivacyViewController : public KRViewController
{
    Q_OBJECT

public:
    // A new screen inside a navigation controller.
    static std::shared_ptr<platform::ui::ViewController> legalPrivacyViewController();

    KRLegalPrivacyViewController();
    ~KRLegalPrivacyViewController() override;

    platform::ui::ScrollView *textView() const { return m_textView; }
    platform::ui::Label *textLabel() const { return m_textLabel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutViews() override;
    int shouldSetupCloseButton() const override { return KRCloseButtonNever; }

    void closeNavigation();

private:
    QPointer<platform::ui::ScrollView> m_textView;
    QPointer<platform::ui::Label> m_textLabel;
};
