/*
 * Gives settings tests a window with a host screen, records analytics lines and resets the
 * restrictions manager before and after each test. SetUp runs the base first, since the window it
 * fills must already exist, and TearDown undoes its own steps before handing over to the base.
 * Tests send keys to widgets and read back the recorded screen names.
 */
#pragma once

#include "Sources/settings/KRRestrictionsManager.h"
#include "Sources/ui/KRViewController.h"
#include "tests/Sources/ui/UIFixture.h"

#include "RecordingAnalytics.h"

#include "platform/ui/Keyboard.h"

#include <QtTest/QTest>

// A key window on the manual clock with a host screen, recorded analytics and a fresh parental lock.
class SettingsUITest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        KRRestrictionsManager::resetSharedRestrictionsManager();
        KRGATracker::setBackend(analytics);
        host = std::make_shared<KRViewController>();
        window->setRootViewController(host);
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        host.reset();
        window->setRootViewController(nullptr);
        platform::ui::Keyboard::hide();
        KRGATracker::setBackend(nullptr);
        KRRestrictionsManager::resetSharedRestrictionsManager();
        KRUITest::TearDown();
    }
    void useTablet()
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        platform::Device::current().setMainScreen(QSizeF(768, 1024), 2);
        // Built after the device settings change, so the new window starts out under the tablet
        // idiom and screen size. The assignment destroys the old window only once the new one
        // exists.
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        window->setRootViewController(host);
        window->layoutIfNeeded();
    }
    QStringList screens() const
    {
        QStringList out;
        // The prefix is seven characters long, so "screen Help" comes out as "Help".
        for (const QString &line : analytics->lines())
            if (line.startsWith(QLatin1String("screen ")))
                out << line.mid(7);
        return out;
    }
    static void type(QWidget *widget, const QString &keys) { QTest::keyClicks(widget, keys); }
    static void backspace(QWidget *widget) { QTest::keyClick(widget, Qt::Key_Backspace); }

    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    std::shared_ptr<KRViewController> host;
};
