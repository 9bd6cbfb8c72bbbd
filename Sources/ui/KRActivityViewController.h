#pragma once

#include "platform/Scheduler.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace platform::ui {
class ImageView;
class Label;
} // namespace platform::ui
class KRActivityIndicatorView;

// A small box laid over the window with a title, an optional message and a spinner while
// processing, or a checkmark when done. It fades in and out and may go away by itself.
class KRActivityViewController : public platform::ui::ViewController
{
    Q_OBJECT

public:
    static constexpr double CompletionDisplaySeconds = 2.0;
    static constexpr double FadeDuration = 0.3;

    KRActivityViewController();
    ~KRActivityViewController() override;

    // A finished box with the message, gone after two seconds.
    static std::shared_ptr<KRActivityViewController> showCompletitionViewWithMessage(const QString &message);

    bool isProcessing() const { return m_processing; }
    void setProcessing(bool processing);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    void setTitle(const QString &title) override;

    // Over the key window (on a tablet turned with the status bar).
    void show();
    void showInView(platform::ui::View *view);
    void dismiss();
    void dismissAfterTimeInterval(double seconds);

    void updateSubviews();
    void layoutSubviews();
    void setupLabel(platform::ui::Label *label);
    void setupView(platform::ui::View *view, double offset);

    platform::ui::Label *titleLabel();
    platform::ui::Label *messageLabel();
    KRActivityIndicatorView *activityIndicator();
    platform::ui::ImageView *checkmarkImageView();
    platform::ui::ImageView *backgroundImageView();

    void loadView() override;
    void viewDidLoad() override;

private:
    void applyStatusBarTransform();
    void stopObserving();

    bool m_processing = false;
    QString m_message;
    platform::ui::Label *m_titleLabel = nullptr;
    platform::ui::Label *m_messageLabel = nullptr;
    KRActivityIndicatorView *m_activityIndicator = nullptr;
    platform::ui::View *m_spinnerPlaceholder = nullptr;
    platform::ui::ImageView *m_checkmarkImageView = nullptr;
    platform::ui::ImageView *m_backgroundImageView = nullptr;
    std::unique_ptr<platform::Timer> m_dismissTimer;
    bool m_observing = false;
};
