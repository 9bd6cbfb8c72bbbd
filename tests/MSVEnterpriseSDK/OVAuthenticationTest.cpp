#include "SdkTaskTestSupport.h"
#include "platform/UserDefaults.h"

#include "OVAuthentication.h"
#include "OVConfig.h"
#include "StringHelper.h"

#include <QtNetwork/QTcpServer>

using namespace sdktest;
using testsupport::StandInAnswer;

namespace {

// What an authentication delegate heard, in order.
class AuthenticationRecorder : public OVAuthenticationDelegate
{
public:
    struct Call
    {
        // One of "added", "activated", "verified" or "failed", depending on the callback that
        // appended the entry.
        QString what;
        OVUserPtr user;
        // Stays 0 for the three successful outcomes, and some failures report 0 too, so a test has
        // to look at the word in what as well as at the code.
        qint32 code = 0;
        QString description;
    };
    void addUserComplete(const OVUserPtr &user) override { append({ "added", user, 0, {} }); }
    void activateComplete(const OVUserPtr &user) override { append({ "activated", user, 0, {} }); }
    void verifyComplete(const OVUserPtr &user) override { append({ "verified", user, 0, {} }); }
    void authenticationDidFail(const OVUserPtr &user, qint32 code, const QString &description) override
    {
        append({ "failed", user, code, description });
    }
    // Returns a copy taken under the lock, so a test can index and iterate it while a late
    // callback may still be appending.
    QList<Call> calls() const
    {
        QMutexLocker lock(&mutex);
        return recorded;
    }
    // Polls through calls(), which takes the lock itself, so it must not be called with the mutex
    // held: a QMutex is not recursive. It returns at the first entry, which is why the tests check
    // afterwards that the size is exactly 1.
    bool waitForOne() const
    {
        return testsupport::waitUntil([this] { return !calls().isEmpty(); }, 60000);
    }

private:
    void append(const Call &call)
    {
        QMutexLocker lock(&mutex);
        recorded.append(call);
    }
    // Guards recorded between the thread that delivers callbacks and the test's thread; mutable so
    // that the const readers can lock it.
    mutable QMutex mutex;
    QList<Call> recorded;
};

// Fills the three markers in order: the status code, the info type and the info data. For example
// (0, 11, "TAG-9") gives status 0, type 11 and the text TAG-9. The data goes in unescaped, so it
// must not hold XML markup characters.
QByteArray authenticationAnswer(int status, int infoType = 1, const QString &data = {})
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>%1</code>"
                          "</status><general><info><type>%2</type><data>%3</data></info></general></header>"
                          "<body/></response>")
        .arg(status)
        .arg(infoType)
        .arg(data)
        .toUtf8();
}

// The HTTP status is chosen apart from the status inside the body, because the outcome can depend
// on both: 403 is paired with body codes 1, 14 and 12 below, and each pair ends in another failure
// code.
StandInAnswer xmlAnswer(int http, const QByteArray &body)
{
    return { http, body, "application/xml", {} };
}

// Public users go to the stand-in as the test service.
class OVAuthenticationTest : public SdkTaskTest
{
protected:
    void SetUp() override
    {
        SdkTaskTest::SetUp();
        ExecutionService &service = ExecutionService::sharedExecutionService();
        platform::UserDefaults::standard().setObject(
            standIn.hostAndPort(), ExecutionService::TestServiceHostDefaultsKey);
        service.setMSVDebugMode(true);
    }
    // Undoes SetUp's two settings before the base class tears down. Both live in shared objects,
    // so a value left behind would send the users of a later test to this test's address.
    void TearDown() override
    {
        ExecutionService &service = ExecutionService::sharedExecutionService();
        service.setMSVDebugMode(false);
        platform::UserDefaults::standard().removeObjectForKey(ExecutionService::TestServiceHostDefaultsKey);
        SdkTaskTest::TearDown();
    }
    // Looks a user up by address alone, through a probe object that has nothing else set. The
    // tests read a null result as "not stored".
    static OVUserPtr storedUser(const QString &email)
    {
        auto probeUser = std::make_shared<OVUser>();
        probeUser->setEmailAddress(email);
        return UserStorageService::getUser(probeUser);
    }

    const QUrl link { QStringLiteral("nqkorvan://activation/") };
    // A member rather than a local, so it lives through TearDown; the calls receive only its plain
    // address.
    AuthenticationRecorder recorder;
};

} // namespace

// With an authorization header given, addUser asks for no tag: a single GET to the check address
// decides. Body status 0 makes the user activated and has it stored together with the header.
TEST_F(OVAuthenticationTest, SignedInUserIsConfirmedByTheStatusCheck)
{
    standIn.setAnswer(
        "GET", QStringLiteral("/msv/auth/check/"), { 200, authenticationAnswer(0), "application/xml", {} });
    ASSERT_TRUE(
        OVAuthentication::addUser(QStringLiteral("ann@example.org"), link, QStringLiteral("Bearer abc"), &recorder));
    ASSERT_TRUE(recorder.waitForOne());

    const auto calls = recorder.calls();
    // An assertion that stops the test, so that calls[0] below is in range. It also catches a
    // second report for the same run.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].what, "added");
    EXPECT_TRUE(calls[0].user->isActivated());
    const OVUserPtr stored = storedUser(QStringLiteral("ann@example.org"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isActivated());
    EXPECT_EQ(stored->authenticationHeader(), QStringLiteral("Bearer abc"));
    const auto requests = standIn.requests();
    // One request in total: neither a tag request nor an activation request went out beside the
    // check.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer abc");
}

// With a null header the run takes two requests. The PUT answers type 11 with a tag, then a GET
// asks for the activation mail under that tag. The delegate hears "added" although the stored user
// is not activated yet.
TEST_F(OVAuthenticationTest, TagWaitingForActivationIsStoredAfterTheMail)
{
    standIn.setAnswer(
        "PUT", QStringLiteral("/msv/auth/"), { 201, authenticationAnswer(0, 11, "TAG-9"), "application/xml", {} });
    // The answer is registered under the plain address, while the check on rawPath below expects
    // the encoded form: "+" becomes %2B and "@" becomes %40.
    standIn.setAnswer("GET", QStringLiteral("/msv/auth/activate/bo+b@example.org"),
        { 200, authenticationAnswer(0), "application/xml", {} });
    ASSERT_TRUE(OVAuthentication::addUser(QStringLiteral("bo+b@example.org"), link, QString(), &recorder));
    ASSERT_TRUE(recorder.waitForOne());

    const auto calls = recorder.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].what, "added");
    const OVUserPtr stored = storedUser(QStringLiteral("bo+b@example.org"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userTag(), QStringLiteral("TAG-9"));
    EXPECT_FALSE(stored->isActivated());
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_TRUE(requests[0].body.isEmpty());
    // The address is percent-encoded after the path; the link goes into the query as it stands.
    EXPECT_EQ(requests[1].rawPath, QStringLiteral("/msv/auth/activate/bo%2Bb%40example.org"));
    EXPECT_EQ(requests[1].query, QStringLiteral("verificationTemplate=nqkorvan://activation/"));
    // The tag from the first answer must travel in the header of the second request, which is what
    // ties the two steps together.
    EXPECT_EQ(requests[1].header("X-Orvio-UserTag"), "TAG-9");
}

// Runs addUser without a header once for each row and compares the outcome. The info type of the
// tag answer selects the branch: 10 ends as added and activated, 11 goes on to the activation
// request, and 12 fails.
TEST_F(OVAuthenticationTest, OutcomesOfTheTagAndActivationRequests)
{
    struct Case
    {
        const char *name;
        StandInAnswer tag;
        // Left empty in the rows whose run ends with the tag answer, so no activation answer is
        // set up for them.
        std::optional<StandInAnswer> activation;
        QString outcome;
        qint32 code;
        QString description;
    };
    // In the activation rows the body code picks the failure: 403 with 1 gives 108, with 14 gives
    // 107 and with 12 gives 504, while 500 with 3 gives the general 102. Only 101 and 102 carry a
    // text here.
    const Case cases[] = {
        { "tag already active", xmlAnswer(201, authenticationAnswer(0, 10, "TAG-A")), {}, "added", 0, {} },
        { "activation unauthorized", xmlAnswer(201, authenticationAnswer(0, 11, "T")),
            xmlAnswer(403, authenticationAnswer(1)), "failed", 108, {} },
        { "authentication reset", xmlAnswer(201, authenticationAnswer(0, 11, "T")),
            xmlAnswer(403, authenticationAnswer(14)), "failed", 107, {} },
        { "service unavailable", xmlAnswer(201, authenticationAnswer(0, 11, "T")),
            xmlAnswer(403, authenticationAnswer(12)), "failed", 504, {} },
        { "activation refused otherwise", xmlAnswer(201, authenticationAnswer(0, 11, "T")),
            xmlAnswer(500, authenticationAnswer(3)), "failed", 102,
            "Failed while requesting activation for the userTag" },
        // Neither 10 nor 11: no code of its own, so 0 and no text; a refused tag request has 101.
        { "unknown tag type", xmlAnswer(201, authenticationAnswer(0, 12, "T")), {}, "failed", 0, QString() },
        { "tag refused", xmlAnswer(500, authenticationAnswer(3)), {}, "failed", 101,
            "Failed while requesting a userTag from the server" },
    };
    int index = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets its own address, case0, case1 and so on. A row that succeeds leaves its
        // user in the store, and adding the same address again would end in the duplicate failure
        // instead.
        const QString email = QStringLiteral("case%1@example.org").arg(index++);
        standIn.setAnswer("PUT", QStringLiteral("/msv/auth/"), row.tag);
        if (row.activation)
            standIn.setAnswer("GET", "/msv/auth/activate/" + email, *row.activation);
        // A fresh recorder for the row: waitForOne would return at once on one that already holds
        // the previous row's call.
        AuthenticationRecorder heard;
        ASSERT_TRUE(OVAuthentication::addUser(email, link, QString(), &heard));
        ASSERT_TRUE(heard.waitForOne());
        const auto calls = heard.calls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].what, row.outcome);
        EXPECT_EQ(calls[0].code, row.code);
        // A failed run must leave nothing in the store, whatever step it failed in. The other
        // branch expects an activated user, since the only successful row is the one with type 10.
        if (row.outcome == "failed") {
            EXPECT_EQ(calls[0].description, row.description);
            EXPECT_FALSE(storedUser(email));
        } else {
            ASSERT_TRUE(storedUser(email));
            EXPECT_TRUE(storedUser(email)->isActivated());
        }
    }
}

TEST_F(OVAuthenticationTest, FailuresWithoutACodeOfTheirOwnReportZeroWithoutText)
{
    // A signed-in user whose tag waits for activation, and a network that cannot be reached.
    standIn.setAnswer(
        "GET", QStringLiteral("/msv/auth/check/"), { 401, authenticationAnswer(10), "application/xml", {} });
    ASSERT_TRUE(
        OVAuthentication::addUser(QStringLiteral("c@example.org"), link, QStringLiteral("Bearer c"), &recorder));
    ASSERT_TRUE(recorder.waitForOne());
    // Reachable combined with ConnectionRequired has to count as offline; the request count at the
    // end shows that nothing was sent for this user.
    reachability.setFlags(platform::ReachabilityFlag::Reachable | platform::ReachabilityFlag::ConnectionRequired);
    AuthenticationRecorder offline;
    ASSERT_TRUE(OVAuthentication::addUser(QStringLiteral("d@example.org"), link, QString(), &offline));
    ASSERT_TRUE(offline.waitForOne());
    // A tag request that fails at the transport: nothing listens on the port any more.
    reachability.setFlags(platform::ReachabilityFlag::Reachable);
    quint16 closedPort = 0;
    {
        // Listening without a port number lets the system pick a free one. The probe closes at the
        // end of the block, which leaves a port number that refuses connections.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    platform::UserDefaults::standard().setObject(
        QStringLiteral("127.0.0.1:%1").arg(closedPort), ExecutionService::TestServiceHostDefaultsKey);
    AuthenticationRecorder unreachable;
    ASSERT_TRUE(OVAuthentication::addUser(QStringLiteral("e@example.org"), link, QString(), &unreachable));
    ASSERT_TRUE(unreachable.waitForOne());

    for (const auto &calls : { recorder.calls(), offline.calls(), unreachable.calls() }) {
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].what, "failed");
        EXPECT_EQ(calls[0].code, 0);
        EXPECT_TRUE(calls[0].description.isEmpty());
    }
    EXPECT_FALSE(storedUser(QStringLiteral("c@example.org")));
    // The single request is the check for the first user. The second run stopped before sending
    // and the third went to the closed port.
    EXPECT_EQ(standIn.requestCount(), 1);
}

// The stored address differs from the added one only in upper and lower case and still counts as
// the same user: code 112, decided before any request is sent.
TEST_F(OVAuthenticationTest, StoredUserIsNotAddedAgain)
{
    auto twin = std::make_shared<OVUser>();
    twin->setEmailAddress(QStringLiteral("Twin@Example.org"));
    ASSERT_TRUE(UserStorageService::storeUser(twin));
    ASSERT_TRUE(
        OVAuthentication::addUser(QStringLiteral("twin@example.org"), link, QStringLiteral("Bearer t"), &recorder));
    ASSERT_TRUE(recorder.waitForOne());
    const auto calls = recorder.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].code, 112);
    EXPECT_EQ(standIn.requestCount(), 0);
}

// The key " \tKEY-77\r\n" is trimmed to KEY-77, joined to the user's tag as TAG-1:KEY-77 and sent
// as bare Base64, with no scheme word in front. Untrimmed white space would change the encoded
// value.
TEST_F(OVAuthenticationTest, ActivationSendsTheTrimmedKeyWithTheTag)
{
    standIn.setAnswer(
        "POST", QStringLiteral("/msv/auth/activate/"), { 200, authenticationAnswer(0), "application/xml", {} });
    ASSERT_TRUE(OVAuthentication::activateUser(user, QStringLiteral(" \tKEY-77\r\n"), &recorder));
    ASSERT_TRUE(recorder.waitForOne());

    const auto calls = recorder.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].what, "activated") << standIn.refusals().join(", ").toStdString();
    // Asks the store rather than the user passed to the delegate, so the activation has to be
    // saved and not just reported.
    EXPECT_TRUE(UserStorageService::getUser(user)->isActivated());
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("Authorization"), QByteArray("TAG-1:KEY-77").toBase64());
    EXPECT_EQ(requests[0].header("X-Orvio-UserTag"), "TAG-1");
}

// Two runs against one answer: a user who is not in the store fails with 105 before any request,
// and the stored user gets as far as the check and fails with 108.
TEST_F(OVAuthenticationTest, VerifyStoresTheStateOrFailsForAStranger)
{
    standIn.setAnswer(
        "GET", QStringLiteral("/msv/auth/check/"), { 403, authenticationAnswer(1), "application/xml", {} });
    // The change is made on a copy, so the fixture's own user object keeps its state while the
    // store holds the activated one.
    auto activated = user->copy();
    activated->setIsActivated(true);
    ASSERT_TRUE(UserStorageService::storeUser(activated));
    auto stranger = user->copy();
    stranger->setEmailAddress(QStringLiteral("stranger@example.org"));

    ASSERT_TRUE(OVAuthentication::verifyUser(stranger, &recorder));
    ASSERT_TRUE(recorder.waitForOne());
    ASSERT_EQ(recorder.calls().size(), 1);
    EXPECT_EQ(recorder.calls()[0].code, 105);
    EXPECT_EQ(standIn.requestCount(), 0);

    // A 403 is a tag not activated; the default handling fails the run with 108 all the same.
    AuthenticationRecorder verified;
    // Uses a second recorder, because the first already holds the stranger's failure and its wait
    // would end at once.
    ASSERT_TRUE(OVAuthentication::verifyUser(user, &verified));
    ASSERT_TRUE(verified.waitForOne());
    ASSERT_EQ(verified.calls().size(), 1);
    EXPECT_EQ(verified.calls()[0].code, 108);
}

// A refused argument is reported straight to the caller: the call returns false and fills the
// error, the delegate hears nothing and the queue stays empty.
TEST_F(OVAuthenticationTest, MissingArgumentsAreRefusedAndNothingIsQueued)
{
    struct Case
    {
        std::function<bool(platform::ErrorPtr *)> call;
        QString message;
    };
    const Case cases[] = {
        { [this](platform::ErrorPtr *e) { return OVAuthentication::addUser({}, link, {}, &recorder, e); },
            "Invalid argument provided. The emailAddress can not be nil." },
        { [this](platform::ErrorPtr *e) { return OVAuthentication::addEnterpriseUser({}, {}, link, &recorder, e); },
            "Invalid argument provided. The hostname can not be nil." },
        { [this](platform::ErrorPtr *e) {
             // With the hostname present the address is what is reported. The row above leaves out
             // both and gets the hostname message, so the hostname is checked first.
             return OVAuthentication::addEnterpriseUser(QUrl("https://corp.example.org"), {}, link, &recorder, e);
         },
            "Invalid argument provided. The emailAddress can not be nil." },
        { [this](platform::ErrorPtr *e) { return OVAuthentication::activateUser(nullptr, "k", &recorder, e); },
            "Invalid argument provided. The user can not be nil." },
        { [this](platform::ErrorPtr *e) { return OVAuthentication::activateUser(user, QString(), &recorder, e); },
            "Invalid argument provided. The key can not be nil." },
        { [this](platform::ErrorPtr *e) { return OVAuthentication::verifyUser(nullptr, &recorder, e); },
            "Invalid argument provided. The user can not be nil." },
        { [](platform::ErrorPtr *e) { return OVAuthentication::removeUser(nullptr, e); },
            "Invalid argument provided. The user can not be nil." },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.message.toStdString());
        // Starts out null for each row; an error kept from the row before would satisfy the
        // assertion below.
        platform::ErrorPtr error;
        EXPECT_FALSE(row.call(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), OVConfig::InvalidArgumentErrorDomain);
        EXPECT_EQ(error->localizedDescription(), row.message);
    }
    EXPECT_EQ(ExecutionService::sharedExecutionService().authenticationQueue()->operationCount(), 0);
    EXPECT_TRUE(recorder.calls().isEmpty());
}

// The base fixture has already stored one user. The second removal returns false because the first
// one took the user out.
TEST_F(OVAuthenticationTest, ListAndRemoveGoToTheStore)
{
    ASSERT_EQ(OVAuthentication::listUsers().size(), 1);
    EXPECT_TRUE(OVAuthentication::removeUser(user));
    EXPECT_FALSE(OVAuthentication::removeUser(user));
    EXPECT_TRUE(OVAuthentication::listUsers().isEmpty());
}
