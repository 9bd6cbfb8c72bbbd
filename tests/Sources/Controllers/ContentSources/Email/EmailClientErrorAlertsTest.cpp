/*
 * Checks how mail client errors are built and which alert, if any, each one produces. An error
 * carries a code plus optional user info entries for the operation that failed and the account it
 * concerned; the alert builder reads these back to choose title, buttons and message. The helper
 * below assembles such errors, and the table in the second test runs them through the builder.
 * Alerts are only inspected, never shown.
 */
#include "KREmailClientOperation.h"
#include "KRErrorEmailClientError.h"
#include "KRErrorEmailClientErrorUIAdditions.h"

#include "KRAlertController.h"
#include "platform/Bundle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A null string leaves its entry out of the error altogether, which is how the table describes an
// error with no operation name. The account is a bare one with only its host name set.
KRErrorPtr emailErrorFor(qint32 code, const QString &operation, const QString &hostname)
{
    KRErrorPtr error = EmailClientError::emailClientErrorWithCode(code);
    if (!operation.isNull())
        EmailClientError::setEmailClientOperationName(*error, operation);
    if (!hostname.isNull()) {
        KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
        account->setHostname(hostname);
        EmailClientError::setEmailAccount(*error, account);
    }
    return error;
}

QString alertText(const QString &key)
{
    return platform::localizedString(key);
}

} // namespace

TEST(EmailClientError, ConstructorsAndUserInfoEntries)
{
    const KRErrorPtr unreachable = EmailClientError::emailClientErrorWithCode(EmailClientError::HostUnreachableError);
    EXPECT_EQ(unreachable->domain(), QStringLiteral("EmailClientErrorDomain"));
    EXPECT_EQ(unreachable->localizedDescription(), QStringLiteral("Email host is unreachable"));
    // Only some codes bring a description of their own; this one starts with no user info at all.
    EXPECT_TRUE(EmailClientError::emailClientErrorWithCode(-1001)->userInfo().isEmpty());

    const KRErrorPtr unknown = EmailClientError::unknownEmailClientErrorWithDescription(QStringLiteral("-ERR busy"));
    EXPECT_EQ(unknown->code(), -1);
    EXPECT_EQ(unknown->localizedDescription(), QStringLiteral("-ERR busy"));
    // Without a description from the server the key is absent, not present with an empty text.
    EXPECT_FALSE(
        EmailClientError::unknownEmailClientError()->userInfo().contains(platform::Error::LocalizedDescriptionKey));

    const KRErrorPtr named
        = emailErrorFor(-1, KREmailClientOperation::VerifyAccountName, QStringLiteral("imap.example.org"));
    EXPECT_EQ(EmailClientError::emailClientOperationName(*named), KREmailClientOperation::VerifyAccountName);
    ASSERT_TRUE(EmailClientError::emailAccount(*named));
    // Setting a null account or a null name removes the entry, so a later lookup cannot find a
    // stale or empty value.
    EmailClientError::setEmailAccount(*named, nullptr);
    EmailClientError::setEmailClientOperationName(*named, QString());
    EXPECT_FALSE(named->userInfo().contains(EmailClientError::EmailAccountUserInfoKey));
    EXPECT_FALSE(named->userInfo().contains(EmailClientError::OperationNameUserInfoKey));
}

TEST(EmailClientErrorUIAdditions, AlertsByCodeThenByOperation)
{
    // Titles and buttons are held as localization keys and translated at comparison, so the test
    // does not depend on the wording.
    struct Case
    {
        const char *name;
        qint32 code;
        QString operation;
        QString hostname;
        QString title; // empty: no alert
        QStringList buttons;
    };
    const QString host = QStringLiteral("mail.example.org");
    const QString gmail = QStringLiteral("imap.gmail.com");
    // Codes -1001, -999, -1002 and -1003 have alerts of their own; -1001 gets the same one with or
    // without an operation. For the other codes the operation decides: -998 gives a verification
    // alert while verifying an account, but nothing when no operation is named. A failed part
    // download stays silent as well.
    const QList<Case> cases {
        { "wrong password names the host", -1001, QString(), host, "cCheckEmailOrPassword", { "cDismiss" } },
        { "wrong password names the service", -1001, KREmailClientOperation::VerifyAccountName, gmail,
            "cCheckEmailOrPassword", { "cDismiss" } },
        { "additional security step", -999, QString(), host, "cOops", { "cDismiss" } },
        // No Retry: trying again cannot help until the certificate changes.
        { "certificate not trusted during verification", -1002, KREmailClientOperation::VerifyAccountName, host,
            "cServerCertificateNotTrusted", { "cDismiss" } },
        { "secure connection offered, not started, while loading", -1003, KREmailClientOperation::FetchEmailBoxesName,
            host, "cSecureConnectionNotStarted", { "cDismiss" } },
        { "unreachable during verification", -998, KREmailClientOperation::VerifyAccountName, host,
            "cVerificationError", { "cCancel", "cRetry" } },
        { "login limit during verification", -1000, KREmailClientOperation::VerifyAccountName, host,
            "cVerificationError", { "cCancel", "cRetry" } },
        { "mailboxes", -1, KREmailClientOperation::FetchEmailBoxesName, host, "cYouHaveError", { "cOK" } },
        { "messages", -1, KREmailClientOperation::FetchMessagesFromRangeName, host, "cYouHaveError", { "cOK" } },
        { "search", -1, KREmailClientOperation::SearchForMessagesName, host, "cYouHaveError", { "cOK" } },
        { "part download", -1, KREmailClientOperation::FetchEmailMessageBodyPartName, host, QString(), {} },
        { "no operation name", -998, QString(), host, QString(), {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const KRErrorPtr error = emailErrorFor(c.code, c.operation, c.hostname);
        // The caller owns the returned alert, so it is held here and freed at the end of each
        // round.
        std::unique_ptr<KRDismissableAlertView> alert(
            EmailClientErrorUIAdditions::alertViewForEmailClientError(*error));
        if (c.title.isEmpty()) {
            EXPECT_FALSE(alert);
            continue;
        }
        ASSERT_TRUE(alert);
        EXPECT_FALSE(alert->isShown());
        // The comparison that follows would also pass if both texts were empty, so that case is
        // ruled out first.
        EXPECT_FALSE(alert->title().isEmpty());
        EXPECT_EQ(alert->title(), alertText(c.title));
        // The count has to match before the loop reads buttons by index, hence an assertion that
        // stops the test.
        ASSERT_EQ(alert->numberOfButtons(), c.buttons.size());
        for (int i = 0; i < c.buttons.size(); ++i)
            EXPECT_EQ(alert->buttonTitleAtIndex(i), alertText(c.buttons[i]));
        // The first button is the cancelling one, whether it stands alone or has Retry beside it.
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        // Only the alerts chosen by code have to say which server is meant; a Gmail host is looked
        // for by its service name.
        if (c.code == -1001 || c.code == -999 || c.code == -1002 || c.code == -1003) {
            const QString shown = c.hostname == gmail ? QStringLiteral("gmail") : c.hostname;
            EXPECT_TRUE(alert->message().contains(shown)) << alert->message().toStdString();
        }
    }

    // The code matches the wrong password case, but the domain is another, and codes mean
    // something only within their own domain. No alert is built.
    const KRErrorPtr foreign = KRError::errorWithDomain(QStringLiteral("OtherDomain"), -1001);
    EXPECT_EQ(EmailClientErrorUIAdditions::alertViewForEmailClientError(*foreign), nullptr);
}
