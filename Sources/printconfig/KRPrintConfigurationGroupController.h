#pragma once

#include "KRPrintConfigurationToolbarController.h"

#include <QtCore/QList>

// A node whose bar holds one item per available child; choosing an item opens that child.
class KRPrintConfigurationGroupController : public KRPrintConfigurationToolbarController,
                                            public KRPrintConfigurationControllerDelegate,
                                            public MPSettingsChangeNotifierDelegate
{
public:
    using KRPrintConfigurationToolbarController::KRPrintConfigurationToolbarController;
    ~KRPrintConfigurationGroupController() override;

    // Every child in display order.
    QList<KRPrintConfigurationController::Ptr> configurationControllers() const { return m_children; }
    void setConfigurationControllers(const QList<KRPrintConfigurationController::Ptr> &children);
    KRPrintConfigurationController::Ptr currentController() const { return m_current; }
    // The new child reports to the group; the old one no longer does.
    virtual void setCurrentController(const KRPrintConfigurationController::Ptr &controller);
    bool shouldAutoselectFirstItem() const { return m_shouldAutoselectFirstItem; }
    void setShouldAutoselectFirstItem(bool autoselect) { m_shouldAutoselectFirstItem = autoselect; }
    // Worked out on every call; an unavailable child that is open is closed on the way.
    QList<KRPrintConfigurationController::Ptr> availableConfiqurationControllers();

    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    void setDataSource(KRPrintConfigurationControllerDataSource *dataSource) override;
    void setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) override;
    virtual void onNewPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo);
    void update() override;
    void appearAnimated(bool animated) override;
    void disapearAnimated(bool animated) override;
    void setAppearance(KRPrintConfigurationControllerAppearance *appearance) override;
    void setConfigurationOptions(quint64 options) override;

    void tabBarDidSelectItem(KRTabBar *tabBar, KRTabBarItem *item) override;
    void printConfigurationControllerRequiresPreviewForPrintInfo(
        KRPrintConfigurationController *controller, const std::shared_ptr<GBPrintInfo> &printInfo) override;
    void printConfigurationControllerDidDisapear(KRPrintConfigurationController *controller) override;
    void printConfigurationControllerRequiresEditMode(KRPrintConfigurationController *controller, qint64 mode) override;
    // Reports of its children; a plain group does not act on them.
    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to) override;

protected:
    // The index of a bar item among the available children; -1 when it is none of them.
    virtual int childIndexForItem(KRTabBar *tabBar, KRTabBarItem *item);

private:
    QList<KRPrintConfigurationController::Ptr> m_children;
    KRPrintConfigurationController::Ptr m_current;
    bool m_shouldAutoselectFirstItem = false;
};
