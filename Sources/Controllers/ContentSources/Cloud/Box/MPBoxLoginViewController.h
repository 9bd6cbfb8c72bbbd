#pragma once

#include "platform/ui/ViewController.h"

#include <functional>

class MPProgressViewController;

// The Box sign-in screen. The service's page opens in the system browser, which comes back to the
// application's loopback address; meanwhile this screen shows the progress overlay and a
// "cCancel" button on the left.
class MPBoxLoginViewController : public platform::ui::ViewController
{
    Q_OBJECT
public:
    MPBoxLoginViewController();
    ~MPBoxLoginViewController() override;

    // The cancel action; the delegate's.
    void setCancelHandler(std::function<void()> handler) { m_cancelHandler = std::move(handler); }
    void cancel();

    // The overlay with "cLoadingEllipsis"; made once.
    void showProgress();
    void dismissProgress();
    bool isProgressShown() const { return m_progressShown; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }

private:
    std::function<void()> m_cancelHandler;
    std::shared_ptr<MPProgressViewController> m_progressViewController;
    bool m_progressShown = false;
};
