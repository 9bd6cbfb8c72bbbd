#pragma once

#include "KRCrossPromoMonitor.h"
#include "Sources/ui/KRViewController.h"

#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace platform::ui {
class Button;
class ImageView;
class Label;
} // namespace platform::ui

class KRCrossPromoViewController;
using KRCrossPromoViewControllerPtr = std::shared_ptr<KRCrossPromoViewController>;

// The panel of one promotion beside the print progress: a picture, a title, a subtitle and, for
// the companion apps, a button that opens the app (after the print) or its store page. One panel
// class serves each monitor class and device kind.
class KRCrossPromoViewController : public KRViewController, public KRCrossPromoMonitorDelegate
{
    Q_OBJECT

public:
    // Makes a panel for the monitor; null when the monitor does not suit it.
    using Factory = std::function<KRCrossPromoViewControllerPtr(const KRCrossPromoMonitorPtr &)>;
    enum class Devices { Every, PhoneOnly, TabletOnly };

    explicit KRCrossPromoViewController(const KRCrossPromoMonitorPtr &monitor);
    ~KRCrossPromoViewController() override;

    // Maps the monitor class to the panel for the devices, replacing an earlier entry for them.
    // A device-specific entry wins over one for every device.
    static void registerViewController(Factory factory, const QString &monitorClassName, Devices devices = Devices::Every);
    // A new panel of the class registered for the monitor's class on this device; null for no
    // monitor or no registered class.
    static KRCrossPromoViewControllerPtr controllerForMonitor(const KRCrossPromoMonitorPtr &monitor);
    // Decodes the picture of the monitor's panel on the background queue, so that a panel shown
    // later finds it loaded instead of decoding it on the interface thread.
    static void prepareBackgroundImageForMonitor(const KRCrossPromoMonitorPtr &monitor);

    KRCrossPromoMonitorPtr monitor() const { return m_monitor; }
    bool showActionButton() const { return m_showActionButton; }
    bool isAvailable() const { return m_available; }
    // Also switches the action button.
    void setAvailable(bool available);
    bool hasPendingAction() const { return m_hasPendingAction; }
    // Performing the action leaves the application.
    bool shouldCloseAppForAction() const;
    // Opens the installed app, else its store page in the browser, then runs the block (a page
    // counts as done with once handed over); without either, runs the block at once.
    void performPendingActionWithCompletion(std::function<void()> completion);
    // The store page is being handed to the browser.
    bool isShowingStorePage() const { return m_storePageShown; }

    QString actionButtonTitle() const { return m_actionButtonTitle; }
    void setActionButtonTitle(const QString &title);
    platform::ui::Label *titleLabel() const { return m_titleLabel; }
    platform::ui::Label *subTitleLabel() const { return m_subTitleLabel; }
    platform::ui::ImageView *imageView() const { return m_imageView; }
    platform::ui::Button *actionButton() const { return m_actionButton; }
    platform::ui::Label *pendingMessageLabel() const { return m_pendingMessageLabel; }

    // What a tap on the action button does.
    void action();

    void viewDidLoad() override;
    void layoutViews() override;
    void crossPromoMonitorDidUpdate(KRCrossPromoMonitor *monitor) override;

protected:
    void setShowActionButton(bool show) { m_showActionButton = show; }
    virtual QColor textColor() const;
    virtual QString titleText() const { return {}; }
    virtual QString subTitleText() const { return {}; }
    virtual QString imageName() const { return {}; }
    virtual void update() { }
    // Measured from the image's top left corner; empty for none.
    virtual QRectF subImageRect() const { return {}; }
    virtual QImage newBackgroundImage() const;
    virtual bool isApplicationInstalled() const { return false; }
    virtual void willOpenApplication() { }
    virtual void willInstallApplication() { }
    virtual QUrl applicationURL() const { return {}; }
    virtual QUrl applicationAppStoreURL() const { return {}; }
    virtual QString applicationAppStoreId() const { return {}; }
    // The button title for the app's installed state.
    QString installButtonTitle() const;

private:
    void setupPendingMessage();
    void layoutPhone();
    void layoutTablet();
    void storePageDidFinish();

    KRCrossPromoMonitorPtr m_monitor;
    bool m_showActionButton = false;
    bool m_available = true;
    bool m_hasPendingAction = false;
    bool m_storePageShown = false;
    QString m_actionButtonTitle;
    platform::ui::Label *m_titleLabel = nullptr;
    platform::ui::Label *m_subTitleLabel = nullptr;
    platform::ui::ImageView *m_imageView = nullptr;
    platform::ui::Button *m_actionButton = nullptr;
    platform::ui::Label *m_pendingMessageLabel = nullptr;
    std::function<void()> m_completionHandler;
    // Keeps the panel alive while the store page is open.
    std::shared_ptr<platform::ui::ViewController> m_selfWhileStorePageShown;
};
