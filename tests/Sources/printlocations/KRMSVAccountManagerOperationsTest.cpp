#include "MSVClientTestSupport.h"

#include "KRMSVAccountManagerOperations.h"
#include "KRPrintLocationsSDK.h"

using namespace msvclienttest;

namespace {

QByteArray authenticationAnswer(int status)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>%1</code>"
                          "</status><general><info><type>1</type><data></data></info></general></header>"
                          "<body/></response>")
        .arg(status)
        .toUtf8();
}

class ManagerDelegate : public KRPrintLocationsSDKDelegate
{
public:
    QList<KRPrintLocationsSDKUserPtr> added;
    QList<qint64> failures;
    void addUserComplete(const KRPrintLocationsSDKUserPtr &user) override { added.append(user); }
    void authenticationDidFail(const KRPrintLocationsSDKUserPtr &, qint64 code, const QString &) override
    {
        failures.append(code);
    }
};

} // namespace

// The library installs the SDK's operations itself: the account manager's calls reach the SDK's
// user store without any set-up by the program.
TEST_F(MSVClientTest, AccountManagerKeepsItsUserThroughTheSdk)
{
    ManagerDelegate manager;
    const QUrl link(QStringLiteral("nqkorvan://activation/"));
    standIn.setAnswer(
        "GET", QStringLiteral("/msv/auth/check/"), { 200, authenticationAnswer(0), "application/xml", {} });

    KRPrintLocationsSDK::setAppKey(QStringLiteral("77aa"));
    EXPECT_EQ(ExecutionService::sharedExecutionService().appKey(), QStringLiteral("77aa"));

    KRPrintLocationsSDK::addUser(QStringLiteral("eve@example.org"), link, QStringLiteral("Bearer e"), &manager);
    ASSERT_TRUE(testsupport::waitUntil([&manager] { return !manager.added.isEmpty(); }, 60000));
    EXPECT_TRUE(manager.added[0]->isActivated());
    EXPECT_EQ(manager.added[0]->accountType(), KRPrintLocationsSDKUser::CloudAccount);

    const auto listed = KRPrintLocationsSDK::listUsers();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[1]->isEqual(manager.added[0].get()));
    EXPECT_FALSE(listed[0]->isEqual(manager.added[0].get()));
    EXPECT_TRUE(KRPrintLocationsSDK::removeUser(manager.added[0]));
    EXPECT_FALSE(KRPrintLocationsSDK::removeUser(manager.added[0]));
    EXPECT_EQ(KRPrintLocationsSDK::listUsers().size(), 1);

    // A second add for the same address is refused by the SDK, once.
    KRPrintLocationsSDK::addUser(QStringLiteral("reader@example.org"), link, QStringLiteral("Bearer r"), &manager);
    ASSERT_TRUE(testsupport::waitUntil([&manager] { return !manager.failures.isEmpty(); }, 60000));
    EXPECT_EQ(manager.failures, QList<qint64> { 112 });
}
