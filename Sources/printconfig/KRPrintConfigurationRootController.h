#pragma once

#include "KRPrintConfigurationGroupController.h"

#include <functional>

class KRPrintConfigurationDoneTabBarItem;
class KRPrintConfigurationNumberOfCopiesController;

class KRPrintConfigurationRootControllerDelegate : public KRPrintConfigurationControllerDelegate
{
public:
    virtual void printConfigurationRootControllerWillStart(class KRPrintConfigurationRootController *) { }
    virtual void printConfigurationRootControllerDidFinish(
        class KRPrintConfigurationRootController *, bool /*shouldApplySettings*/)
    { }
};

// The top group: its bar is the main bar of the tablet print settings, the available children centred
// between flexible spaces and, while a group is open, a Done button on the right.
class KRPrintConfigurationRootController : public KRPrintConfigurationGroupController
{
public:
    using Maker = std::function<KRPrintConfigurationController::Ptr(const std::shared_ptr<GBPrintInfo> &)>;
    // Children other parts of the application make; an empty maker (or a null answer) leaves the child
    // out. Fill them at start-up, before a root is set up.
    struct ChildMakers
    {
        Maker numberOfImages;
        Maker pageRange;
        Maker photoCrop;
        Maker photoAdjust;
        Maker move;
        Maker resize;
        // A cloud printer's contacts entry.
        Maker contacts;
    };
    static ChildMakers &childMakers();

    using KRPrintConfigurationGroupController::KRPrintConfigurationGroupController;
    ~KRPrintConfigurationRootController() override;

    // The printer is available, the content valid, and the printer a cloud, Wi-Fi or (with a preview
    // image) print-location printer.
    bool isAvailable() const override;
    void setup() override;
    KRPrintConfigurationDoneTabBarItem *doneItem();
    bool isShouldShowDoneButton() const { return m_shouldShowDoneButton; }
    bool shouldShowDoneButton() const override { return m_shouldShowDoneButton; }
    void setShouldShowDoneButton(bool show);
    void update() override;
    KRPrintConfigurationController *numberOfCopiesController() const;
    KRPrintConfigurationController *numberOfImagesController() const;
    void setCurrentController(const KRPrintConfigurationController::Ptr &controller) override;
    void setCurrentController(const KRPrintConfigurationController::Ptr &controller, bool doneButtonPressed);
    void done();
    void printConfigurationControllerWantsDisappear(KRPrintConfigurationController *controller) override;
    void disapearAnimated(bool animated) override;
    void tabBarDidSelectItem(KRTabBar *tabBar, KRTabBarItem *item) override;
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to) override;

protected:
    int childIndexForItem(KRTabBar *tabBar, KRTabBarItem *item) override;

private:
    bool isNumberList(const KRPrintConfigurationController *controller) const;
    void notifyDelegateWillStart();
    void notifyDelegateDidFinishSuccessfully(bool applied);

    bool m_shouldShowDoneButton = false;
    QPointer<KRPrintConfigurationDoneTabBarItem> m_doneItem;
    KRPrintConfigurationController *m_numberOfCopies = nullptr;
    KRPrintConfigurationController *m_numberOfImages = nullptr;
};
