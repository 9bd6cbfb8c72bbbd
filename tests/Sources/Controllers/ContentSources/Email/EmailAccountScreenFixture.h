#pragma once

// The account screens on a phone-sized key window: keychain items in a file of the test's own,
// recorded analytics and alerts, an accounts manager of the test's own, and the application's
// lifecycle routed to the background task manager as the application delegate routes it.

#include "KREmailAccountsManager.h"
#include "KREmailClientsStateSaver.h"
#include "KRIPWorksEmailClientProvider.h"

#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "tests/Sources/ui/UIFixture.h"
#include "ui/RecordingInterface.h"

#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRViewController.h"
#include "foundation/KRCredentialsStoreManager.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Application.h"
#include "platform/FileKeychainBackend.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

class EmailAccountScreenTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        folder = testsupport::freshFolder(QStringLiteral("email-screens"));
        keychain = std::make_unique<platform::FileKeychainBackend>(folder + "/items.store", folder + "/items.key");
        keychainScope = std::make_unique<platform::ScopedKeychainBackend>(keychain.get());
        platform::UserDefaults::standard().removeObjectForKey(KRCredentialsStoreManager::MigratedCredentialsInfoKey);
        KREmailAccountsManager::registerCredentials();
        analytics->enabled = true;
        KRGATracker::setBackend(analytics);
        manager = std::make_unique<KREmailAccountsManager>();
        // Other tests put scripted engines in the mail kit's place.
        KRIPWorksEmailClientProvider::install();
        platform::Application *application = platform::Application::shared();
        lifecycle.append(QObject::connect(application, &platform::Application::didEnterBackground,
            [application] { MPBackgroundTaskManager::sharedManager()->applicationDidEnterBackground(application); }));
        lifecycle.append(QObject::connect(application, &platform::Application::willEnterForeground,
            [application] { MPBackgroundTaskManager::sharedManager()->applicationWillEnterForeground(application); }));
    }
    void TearDown() override
    {
        for (const auto &connection : std::as_const(lifecycle))
            QObject::disconnect(connection);
        window->setRootViewController(nullptr);
        releaseScreens();
        navigation.reset();
        platform::ui::Keyboard::hide();
        QCoreApplication::processEvents();
        manager.reset();
        KRGATracker::setBackend(nullptr);
        keychainScope.reset();
        KRUITest::TearDown();
    }

    // Screens the test holds go before the window does.
    virtual void releaseScreens() { }

    // The screen as the root of a navigation controller in the window.
    void show(const std::shared_ptr<platform::ui::ViewController> &screen)
    {
        navigation = std::make_shared<KRNavigationController>(screen);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        settle();
    }

    QStringList screens() const
    {
        QStringList out;
        for (const QString &line : analytics->lines())
            if (line.startsWith(QLatin1String("screen ")))
                out << line.mid(7);
        return out;
    }

    // Replaces the text of a field as typing would.
    static void typeInto(platform::ui::TextField *field, const QString &text)
    {
        field->becomeFirstResponder();
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
    }

    QString folder;
    std::unique_ptr<platform::FileKeychainBackend> keychain;
    std::unique_ptr<platform::ScopedKeychainBackend> keychainScope;
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    testsupport::RecordingInterface interface;
    std::unique_ptr<KREmailAccountsManager> manager;
    std::shared_ptr<KRNavigationController> navigation;
    QList<QMetaObject::Connection> lifecycle;
};
