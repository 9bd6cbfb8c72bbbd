#include "UITestFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"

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
                    posted << QStringLiteral("%1 %2 %3")
                                  .arg(n.name)
                                  .arg(n.userInfo.value(KeyboardFrameEndUserInfoKey).toRectF().top())
                                  .arg(n.userInfo.value(KeyboardAnimationDurationUserInfoKey).toDouble());
                });
    }
    void TearDown() override
    {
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
    EXPECT_EQ(
        posted, (QStringList { "UIKeyboardWillShowNotification 451 0.25", "UIKeyboardDidShowNotification 451 0.25" }));
    posted.clear();
    Keyboard::hide();
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_TRUE(Keyboard::frame().isEmpty());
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
    EXPECT_FALSE(application.canOpenURL(QUrl(QStringLiteral("no scheme"))));
}
