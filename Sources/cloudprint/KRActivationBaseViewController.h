#pragma once

#include "MPOAuthCenter.h"

#include "Sources/ui/KRViewController.h"
#include "foundation/MPBackgroundTask.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace platform::ui {
class Label;
class NavigationBar;
class NavigationItem;
class ScrollView;
} // namespace platform::ui

class KRActivationBaseViewController;
class KREmailActivationBaseViewController;
class KRCompleteVerificationBaseViewController;

// What a sign-in step tells its flow; every call is optional.
class KRActivationBaseViewControllerDelegate
{
public:
    virtual ~KRActivationBaseViewControllerDelegate() = default;
    virtual void activationControllerShouldBeClosed(KRActivationBaseViewController *) { }
};

class KREmailActivationBaseViewControllerDelegate : public virtual KRActivationBaseViewControllerDelegate
{
public:
    virtual void completeVerificationControllerIsRequiredByEmailActivationController(
        KREmailActivationBaseViewController *)
    { }
    virtual void emailActivationControllerDidStartEmailSending(KREmailActivationBaseViewController *) { }
    virtual void emailActivationControllerDidFinishEmailSending(KREmailActivationBaseViewController *, bool) { }
};

class KRCompleteVerificationBaseViewControllerDelegate : public virtual KRActivationBaseViewControllerDelegate
{
public:
    virtual void emailActivationControllerIsRequiredByCompleteVerificationController(
        KRCompleteVerificationBaseViewController *)
    { }
    virtual void completeVerificationControllerDidStartVerification(KRCompleteVerificationBaseViewController *) { }
    virtual void completeVerificationControllerDidFinishVerification(KRCompleteVerificationBaseViewController *) { }
    virtual void completeVerificationControllerDidFailVerificationWithError(
        KRCompleteVerificationBaseViewController *, const platform::ErrorPtr &)
    { }
    virtual void completeVerificationControllerDidCompleteActivation(KRCompleteVerificationBaseViewController *) { }
};

// A sign-in step: its own navigation bar over a scrolling content area that the keyboard shortens,
// labels laid out top to bottom, and registration as a background task while it exists.
class KRActivationBaseViewController : public KRViewController, public MPBackgroundTask, public MPOAuthCenterDelegate
{
    Q_OBJECT

public:
    KRActivationBaseViewController();
    ~KRActivationBaseViewController() override;

    platform::ui::NavigationBar *navigationBar() const { return m_navigationBar; }
    platform::ui::ScrollView *scrollView() const { return m_scrollView; }
    // The item the bar shows.
    platform::ui::NavigationItem *barItem() const { return m_barItem.get(); }

    KRActivationBaseViewControllerDelegate *delegate() const { return m_delegate; }
    virtual void setDelegate(KRActivationBaseViewControllerDelegate *delegate) { m_delegate = delegate; }

    bool didHandleKeyboardNotification() const { return m_didHandleKeyboardNotification; }
    virtual bool isActive() const { return false; }

    void setTitle(const QString &title) override;

    // Sizes the label to its text at its width and moves what lies below it by the growth.
    void setupLabel(platform::ui::Label *label);
    void setupView(platform::ui::View *view) { setupView(view, 0); }
    // Moves the siblings lower than the view down by the offset; the content ends at its bottom.
    void setupView(platform::ui::View *view, qreal offset);
    virtual void setupNavigationButtons() { }

    void loadView() override;
    void viewDidLoad() override;
    void keyboardDidShow(const QVariantMap &userInfo) override;
    void keyboardWillHide(const QVariantMap &userInfo) override;

    // Background task.
    std::optional<bool> hasBackgroundActivity() override { return isActive(); }
    void finishBackgroundActivity() override { }
    MPBackgroundTaskDelegate *backgroundTaskDelegate() const override { return m_backgroundTaskDelegate; }
    void setBackgroundTaskDelegate(MPBackgroundTaskDelegate *delegate) override { m_backgroundTaskDelegate = delegate; }

protected:
    static MPOAuthCenter &center();
    // Enables or disables a bar item, styled or not.
    static void setBarItemEnabled(platform::ui::BarButtonItem *item, bool enabled);
    // Puts "cCancel" on the left and "cActivate" on the right of the step's bar, styled by its UI
    // builder; the actions run only while the step exists. Answers the two items, left first.
    std::pair<std::shared_ptr<platform::ui::BarButtonItem>, std::shared_ptr<platform::ui::BarButtonItem>>
    installCancelAndActivateButtons(std::function<void()> cancel, std::function<void()> activate);
    void tellBackgroundTaskFinished();

private:
    QPointer<platform::ui::NavigationBar> m_navigationBar;
    QPointer<platform::ui::ScrollView> m_scrollView;
    std::unique_ptr<platform::ui::NavigationItem> m_barItem;
    KRActivationBaseViewControllerDelegate *m_delegate = nullptr;
    MPBackgroundTaskDelegate *m_backgroundTaskDelegate = nullptr;
    bool m_didHandleKeyboardNotification = false;
};
