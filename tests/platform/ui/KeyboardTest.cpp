/*
 * Checks the on-screen keyboard's notifications and whether the application can open addresses of
 * a given scheme. The fixture observes four keyboard notifications and turns each into one line of
 * text, so order, frame and duration are compared together. Keyboard state is shared through
 * static calls and therefore has to be put back after each test. The scheme tests ask the
 * application directly, once after a background read and once after installing a desktop entry.
 */
#include "UITestFixture.h"

#include "TestSupport.h"

#include "platform/NotificationCenter.h"
#include "platform/URLSchemeHandlers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

using namespace platform::ui;

namespace {

class KeyboardTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        for (const QString &name : { KeyboardWillShowNotification, KeyboardDidShowNotification,
                 KeyboardWillHideNotification, KeyboardDidHideNotification })
            platform::NotificationCenter::defaultCenter().addObserver(
                &posted, name, [this](const platform::Notification &n) {
                    // Each line holds the name, the top of the end frame and the animation
                    // duration, as in "UIKeyboardWillShowNotification 451 0.25".
                    posted << QStringLiteral("%1 %2 %3")
                                  .arg(n.name)
                                  .arg(n.userInfo.value(KeyboardFrameEndUserInfoKey).toRectF().top())
                                  .arg(n.userInfo.value(KeyboardAnimationDurationUserInfoKey).toDouble());
                });
    }
    void TearDown() override
    {
        // The observer goes first: hiding the keyboard below posts notifications, and the handler
        // writes into this fixture.
        platform::NotificationCenter::defaultCenter().removeObserver(&posted);
        Keyboard::hide();
        UITest::TearDown();
    }
    QStringList posted;
};

} // namespace

TEST_F(KeyboardTest, ShowAndHideAnnounceTheFrameAlongTheBottom)
{
    Keyboard::show(216);
    EXPECT_TRUE(Keyboard::isVisible());
    EXPECT_EQ(Keyboard::frame(), QRectF(0, 667 - 216, 375, 216));
    // The keyboard's top is 667 - 216 = 451. Will and did carry the same end frame.
    EXPECT_EQ(
        posted, (QStringList { "UIKeyboardWillShowNotification 451 0.25", "UIKeyboardDidShowNotification 451 0.25" }));
    posted.clear();
    Keyboard::hide();
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_TRUE(Keyboard::frame().isEmpty());
    // The end frame of a hidden keyboard starts at 667, the bottom edge, so it lies just off the
    // screen.
    EXPECT_EQ(
        posted, (QStringList { "UIKeyboardWillHideNotification 667 0.25", "UIKeyboardDidHideNotification 667 0.25" }));
    posted.clear();
    Keyboard::hide();
    EXPECT_TRUE(posted.isEmpty()) << "hiding a hidden keyboard posts nothing";
}

TEST_F(KeyboardTest, SchemesWithoutHandlerCannotBeOpened)
{
    auto &application = Application::shared();
    EXPECT_TRUE(application.canOpenURL(QUrl(QStringLiteral("https://orvio.example/"))));
    EXPECT_FALSE(application.canOpenURL(QUrl(QStringLiteral("orvio-no-such-handler://x"))));
    // Text without a scheme gives nothing to look up, so it is refused as well.
    EXPECT_FALSE(application.canOpenURL(QUrl(QStringLiteral("no scheme"))));
}

// The tables read on a worker give the interface thread the same answers.
TEST_F(KeyboardTest, HandlerTablesReadInTheBackgroundAnswerTheInterfaceThread)
{
    QFuture<void> read = platform::readURLSchemeHandlersInBackground();
    // The read must be complete before the questions below, or they would not be answered from its
    // tables.
    read.waitForFinished();
    EXPECT_TRUE(read.isFinished());
    auto &application = Application::shared();
    EXPECT_FALSE(application.canOpenURL(QUrl(QStringLiteral("orvio-no-such-handler://x"))));
    EXPECT_FALSE(platform::desktopHandlesURLScheme(QStringLiteral("orvio-no-such-handler")));
}

// A program installed in the user's applications folder for the scheme opens it; a scheme nothing
// takes does not.
TEST_F(KeyboardTest, ASchemeAnInstalledProgramTakesCanBeOpened)
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile entry(folder + QStringLiteral("/orvio-test-scanner.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The MimeType line claims the scheme; %u in the Exec line is where the opened address goes.
    entry.write("[Desktop Entry]\nType=Application\nName=Scanner\nExec=/bin/true %u\n"
                "MimeType=x-scheme-handler/orvio-test-scan;\n");
    entry.close();
    // The folder's table of types, as the desktop's database tool writes it on installation.
    QFile table(folder + QStringLiteral("/mimeinfo.cache"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("[MIME Cache]\nx-scheme-handler/orvio-test-scan=orvio-test-scanner.desktop;\n");
    // Closing flushes the table to disk, where the lookup reads it.
    table.close();

    auto &application = Application::shared();
    // A desktop table read before the entry came sees it once it notices the change.
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return application.canOpenURL(QUrl(QStringLiteral("orvio-test-scan://job"))); }));
    // This scheme merely begins with the installed one, so the match has to be on the full name.
    EXPECT_FALSE(application.canOpenURL(QUrl(QStringLiteral("orvio-test-scanned://job"))));
}
