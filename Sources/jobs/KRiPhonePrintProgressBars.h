#pragma once

#include "KRPrintProgressHolderController.h"
#include "KRPrintProgressRedirectCountdown.h"

class KRProgressBar;
namespace platform::ui {
class Button;
class ImageView;
class Label;
} // namespace platform::ui

// The phone's bar while the request runs: status, progress, stop and print in background.
class KRiPhonePrintProgressBarController : public KRPrintProgressHolderController
{
    Q_OBJECT

public:
    KRiPhonePrintProgressBarController();
    ~KRiPhonePrintProgressBarController() override;

    void viewDidLoad() override;
    using KRPrintProgressHolderController::updateWithStatus;
    // A null text leaves the label as it is.
    void updateWithStatus(const QString &status) override;
    void updateWithStatus(const QString &status, double progress) override;
    void setEnableBackgroundPrint(bool enabled) override;
    void setButtonsAreEnabled(bool enabled) override;

    void printInBackground();
    void stop();

    platform::ui::Label *statusLabel() const { return m_statusLabel; }
    KRProgressBar *progressView() const { return m_progressView; }
    platform::ui::Button *printInBackgroundButton() const { return m_printInBackgroundButton; }
    platform::ui::Button *stopButton() const { return m_stopButton; }

private:
    void applyButtonStates();

    platform::ui::Label *m_statusLabel = nullptr;
    KRProgressBar *m_progressView = nullptr;
    platform::ui::Button *m_printInBackgroundButton = nullptr;
    platform::ui::Button *m_stopButton = nullptr;
};

// The phone's bar after a successful end: the success mark, a title, the final status and Done.
class KRiPhonePrintFinishedBarController : public KRPrintProgressHolderController
{
    Q_OBJECT

public:
    explicit KRiPhonePrintFinishedBarController(const QString &status = {});
    ~KRiPhonePrintFinishedBarController() override;

    void viewDidLoad() override;
    using KRPrintProgressHolderController::updateWithStatus;
    void updateWithStatus(const QString &status) override;
    void setupAnimation();
    void done();

    platform::ui::Label *statusLabel() const { return m_statusLabel; }
    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::ImageView *statusImageView() const { return m_statusImageView; }
    platform::ui::Button *doneButton() const { return m_doneButton; }

private:
    platform::ui::Label *m_statusLabel = nullptr;
    platform::ui::Label *m_titleLabel = nullptr;
    platform::ui::ImageView *m_statusImageView = nullptr;
    platform::ui::Button *m_doneButton = nullptr;
};

// The phone's bar when a companion application opens after printing: a three-second countdown
// that starts when the view loads, and a button to return to the preview instead.
class KRiPhonePrintRedirectBarController : public KRPrintProgressHolderController
{
    Q_OBJECT

public:
    static constexpr int RedirectTimeInterval = 3;

    KRiPhonePrintRedirectBarController();
    ~KRiPhonePrintRedirectBarController() override;

    void viewDidLoad() override;
    void returnToPreview();
    bool isCountingDown() const { return m_countdown.isRunning(); }

    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Button *returnToPreviewButton() const { return m_returnToPreviewButton; }

private:
    void showCount(int count);

    platform::ui::Label *m_titleLabel = nullptr;
    platform::ui::Button *m_returnToPreviewButton = nullptr;
    KRPrintProgressRedirectCountdown m_countdown;
};
