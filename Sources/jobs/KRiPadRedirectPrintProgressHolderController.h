#pragma once

#include "KRPrintProgressHolderController.h"
#include "KRPrintProgressRedirectCountdown.h"

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

// The tablet's panel after a successful print when a companion application is to be opened:
// an announcement and a countdown, with a button to return to the preview instead.
class KRiPadRedirectPrintProgressHolderController : public KRPrintProgressHolderController
{
    Q_OBJECT

public:
    KRiPadRedirectPrintProgressHolderController();
    ~KRiPadRedirectPrintProgressHolderController() override;

    int redirectTimeInterval() const { return m_redirectTimeInterval; }
    void setRedirectTimeInterval(int seconds) { m_redirectTimeInterval = seconds; }

    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Label *toLabel() const { return m_toLabel; }
    platform::ui::Button *returnToPreviewButton() const { return m_returnToPreviewButton; }
    bool isCountingDown() const { return m_countdown.isRunning(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void returnToPreview();
    void layoutViews();

private:
    void showCount(int count);
    void countdownEnded();

    int m_redirectTimeInterval = 3;
    platform::ui::Label *m_titleLabel = nullptr;
    platform::ui::Label *m_toLabel = nullptr;
    platform::ui::Button *m_returnToPreviewButton = nullptr;
    KRPrintProgressRedirectCountdown m_countdown;
};
