/*
 * Shows the tablet print settings in a landscape window and records what they ask of the preview.
 * SetUp lets the phone fixture start, then turns the device into a tablet and replaces the window;
 * showTablet() makes the screen the window's root controller. Items are found by localized title
 * and tapped at their centre, and flush() follows each step so that both animations and queued
 * work are done before a test looks. TearDown disconnects the recorder before it removes the
 * screen.
 */
#pragma once

#include "PrintConfigScreenFixture.h"

#include "Sources/printconfig/KRPrintConfigurationButtonTabBarItem.h"
#include "Sources/printconfig/KRPrintConfigurationNumberOfCopiesController.h"
#include "Sources/printconfig/KRPrintConfigurationNumberOfCopiesViewController.h"
#include "Sources/printconfig/KRPrintConfigurationOptions.h"
#include "Sources/printconfig/KRPrintConfigurationSettingController.h"
#include "Sources/printconfig/KRPrintConfigurationSettingGroups.h"
#include "Sources/printconfig/KRPrintConfigurationTabBar.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "Sources/printconfig/KRiPadPrintConfigurationViewController.h"

#include "platform/Bundle.h"
#include "platform/ui/Label.h"

#include <QtCore/QCoreApplication>

// The tablet print settings as the tablet preview shows them: the screen's view fills a landscape tablet
// window and the test is the preview (delegate and data source).
namespace printconfigtest {

class TabletPreview : public KRiPadPrintConfigurationViewControllerDelegate,
                      public KRPrintConfigurationViewControllerDataSource
{
public:
    void printConfigurationViewControllerWillStart(KRPrintConfigurationViewController *) override { ++starts; }
    void printConfigurationViewControllerDidFinish(KRPrintConfigurationViewController *, bool applied) override
    {
        // One entry for each finish, so the list shows both how often the screen finished and
        // whether the settings were applied.
        finishes << applied;
    }
    void iPadPrintConfigurationViewControllerRequiresPreviewForPrintInfo(
        KRiPadPrintConfigurationViewController *, const std::shared_ptr<GBPrintInfo> &) override
    {
        ++previews;
    }
    void iPadPrintConfigurationViewControllerDidUpdateTabBar(KRiPadPrintConfigurationViewController *) override
    {
        ++tabBarUpdates;
    }
    void iPadPrintConfigurationViewControllerRequiresEditMode(
        KRiPadPrintConfigurationViewController *, qint64 mode) override
    {
        editModes << mode;
    }
    std::optional<QImage> previewImage() override { return image; }
    // There are three answers: valid, not valid, and empty as long as the test has not set one.
    std::optional<bool> isContentValid() override { return contentValid; }

    int starts = 0;
    QList<bool> finishes;
    int previews = 0;
    int tabBarUpdates = 0;
    QList<qint64> editModes;
    std::optional<QImage> image;
    std::optional<bool> contentValid;
};

class TabletPrintConfigTest : public PrintConfigScreenTest
{
protected:
    void SetUp() override
    {
        PrintConfigScreenTest::SetUp();
        setTablet();
        platform::Device::current().setMainScreen(QSizeF(1024, 768), 2);
        // Takes the place of the base's window, which was made before the device had its tablet
        // idiom and its 1024 by 768 screen. The order of these lines matters for that reason.
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Disconnected first, so that nothing the screen does while leaving the window is
        // recorded. A test that showed no screen has nothing to disconnect.
        if (tablet)
            tablet->setDelegate(nullptr);
        window->setRootViewController(nullptr);
        tablet.reset();
        // Queued work is run here, before the base restores the factories.
        flush();
        PrintConfigScreenTest::TearDown();
    }

    // Animations to their end and the work queued on the main loop.
    void flush()
    {
        settle();
        // Handling queued events can start new animations, so the clock is settled again after it.
        QCoreApplication::processEvents();
        settle();
    }

    KRiPadPrintConfigurationViewController *showTablet(const std::shared_ptr<GBPrintInfo> &info, quint64 options = 1)
    {
        tablet = std::make_shared<KRiPadPrintConfigurationViewController>(info, &manager);
        tablet->setConfigurationOptions(options);
        // Both roles are set before the screen becomes the root controller, so calls made while it
        // appears are recorded too.
        tablet->setDelegate(&tabletPreview);
        tablet->setDataSource(&tabletPreview);
        window->setRootViewController(tablet);
        flush();
        return tablet.get();
    }
    KRPrintConfigurationRootController *root() { return tablet->rootController(); }

    // The available children's classes, by the titles of their items.
    QStringList itemTitles()
    {
        QStringList titles;
        // Items that are not setting items are passed over, so a position in this list can differ
        // from the position in the bar.
        for (KRTabBarItem *item : tablet->tabBar()->items())
            if (auto *setting = qobject_cast<KRPrintSettingTabBarItemBase *>(item))
                titles << setting->titleLabel()->text();
        return titles;
    }
    static QString text(const char *key) { return platform::localizedString(QString::fromLatin1(key)); }

    void tapView(platform::ui::View *view)
    {
        // On null this fails the test but returns only from this helper; the caller continues.
        ASSERT_TRUE(view);
        testsupport::tap(*window, view->convertRectToView(view->bounds(), nullptr).center());
        flush();
    }
    // Takes the string key and not the shown text. Gives the first item with that title, or null,
    // which tapView() reports as a failure.
    KRTabBarItem *mainItem(const char *titleKey)
    {
        for (KRTabBarItem *item : tablet->tabBar()->items())
            if (auto *setting = qobject_cast<KRPrintSettingTabBarItemBase *>(item))
                if (setting->titleLabel()->text() == text(titleKey))
                    return item;
        return nullptr;
    }
    bool doneShown()
    {
        const auto &items = tablet->tabBar()->items();
        // The done item is recognized by its class, so the check does not depend on a title or a
        // language.
        return std::any_of(items.begin(), items.end(),
            [](KRTabBarItem *item) { return qobject_cast<KRPrintConfigurationDoneTabBarItem *>(item); });
    }

    TabletPreview tabletPreview;
    std::shared_ptr<KRiPadPrintConfigurationViewController> tablet;
};

} // namespace printconfigtest
