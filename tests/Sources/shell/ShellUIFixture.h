#pragma once

#include "ShellFakes.h"

#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include "FakeApplication.h"
#include "FakeNetServiceBackend.h"
#include "MainQueue.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "ui/RecordingInterface.h"

#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

// The shell's screens on the offscreen platform: a device of the test's choosing, a manual clock
// and clocked animations, the later subsystems' fakes, recorded analytics and alerts, and printer
// browsing over a fake service discovery. Browsing is stopped and the welcome flag forgotten after
// each test.
class ShellUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDevice(platform::Device::UserInterfaceIdiom::Phone, QSizeF(375, 667));
        platform::UserDefaults::standard().removeObjectForKey(
            QString::fromLatin1(KRWelcomeScreenController::SkipWelcomeScreensKey));
    }
    void TearDown() override
    {
        window.reset();
        platform::ui::Animation::finishAll();
        const std::weak_ptr<KRPrintersManagerBrowsingInfo> browsing
            = GBPrintersManager::defaultManager().browsingInfo();
        GBPrintingEnvironment::environment().stopPrintersBrowsing();
        EXPECT_TRUE(testsupport::waitUntil([&] { return browsing.expired(); }));
        testsupport::flushMainQueue();
        platform::UserDefaults::standard().removeObjectForKey(
            QString::fromLatin1(KRWelcomeScreenController::SkipWelcomeScreensKey));
        platform::ui::Application::shared().setDeviceOrientation(1);
        platform::ui::Application::shared().setStatusBarOrientation(1);
        platform::Device::current().setMainScreen(QSizeF(), 0);
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        MPUIManager::sharedManager().reset();
    }

    static void setDevice(platform::Device::UserInterfaceIdiom idiom, const QSizeF &screen)
    {
        platform::Device::current().setUserInterfaceIdiom(idiom);
        platform::Device::current().setMainScreen(screen, 2);
    }
    // A key window of the device's size showing the controller.
    platform::ui::Window &show(const std::shared_ptr<platform::ui::ViewController> &root)
    {
        window = std::make_unique<platform::ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        return *window;
    }
    void advance(int ms) { clock.advance(std::chrono::milliseconds(ms)); }
    // Runs the animations in flight to their end.
    void settle() { advance(1000); }
    QStringList screensReported() const { return analytics.lines().filter(QRegularExpression("^screen ")); }

    testsupport::FakeApplication application;
    testsupport::FakeNetServiceBackend discovery;
    testsupport::ScopedRecordingAnalytics analytics;
    testsupport::RecordingInterface interface;
    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode mode { platform::ui::Animation::Mode::Clocked };
    std::unique_ptr<platform::ui::Window> window;
};
