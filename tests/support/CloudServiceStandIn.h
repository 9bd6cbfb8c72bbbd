#pragma once

#include "LocalHttpServer.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace testsupport {

// The cloud service on a loopback port. Its account side hands out request tokens for an e-mail
// address (and "mails" a verification code, which tests read back) and access tokens for a
// request token and its code, remembering everything it issued. Its print side is the REST
// service of print jobs and document previews under the same base address: it checks the
// client's headers and token on every request and answers 401 "Invalid token" (or, scripted,
// "Expired token") for a token it did not issue. Tokens and secrets hold "/", "+" and "=" and are
// compared byte for byte as the header carries them; every XML body must be a document whose
// root element is the resource's, prefixed "ns1" and declaring that prefix for the service's
// namespace (else 400); an account exchange whose nonce it saw before is refused as a request
// sent again. Every request is logged by the server (which also counts requests sent again after
// a dropped answer); scripted failures answer the next requests of a path instead.
class CloudServiceStandIn
{
public:
    static inline const QByteArray RequestTokenPath = "/oauth/requestToken";
    static inline const QByteArray AccessTokenPath = "/oauth/accessToken";

    struct Failure
    {
        int status = 500;
        QByteArray body;
        int delayMs = 0; // for runs by hand; tests hold answers on the server instead
    };

    struct MailedCode
    {
        QString emailAddress;
        QString code;
        QString link;
    };

    // The "Authorization" header taken apart: realm, the values byte for byte as sent (a
    // token is compared as the service issued it) and every parameter name in the order sent, so
    // that repeated names show.
    struct Authorization
    {
        bool valid = false;
        QString realm;
        QMap<QString, QString> parameters;
        QStringList names;
    };
    static Authorization parseAuthorization(const QByteArray &header);
    // Why the service refuses an XML body whose root should be "ns1:" + root: not a document of
    // its own, another root, no declaration of "ns1" for the service's namespace on the root, or
    // an element or attribute outside it. Empty when it takes it.
    static QString xmlBodyRefusal(const QByteArray &body, const QByteArray &root);

    CloudServiceStandIn(QString consumerKey, QString consumerSecret);

    LocalHttpServer &server() { return m_server; }
    QUrl baseURL() const { return m_server.url(QStringLiteral("/")); }
    QUrl requestTokenURL() const { return m_server.url(QString::fromLatin1(RequestTokenPath)); }
    QUrl accessTokenURL() const { return m_server.url(QString::fromLatin1(AccessTokenPath)); }
    // The user-defaults entries that point the application at this stand-in.
    QVariantMap defaults() const;

    // The next answer of the path is this failure (queued, first in first out).
    void failNext(const QByteArray &path, const Failure &failure);
    // The next request of the path is served (the service acts on it), then its connection drops
    // before a byte of the answer leaves.
    void dropAnswerNext(const QByteArray &path);
    // Called on the server's thread for every code mailed.
    void setMailObserver(std::function<void(const MailedCode &)> observer);

    QList<MailedCode> mailedCodes() const;
    // The last code mailed to the address; null when none.
    QString lastCodeFor(const QString &emailAddress) const;
    QStringList issuedAccessTokens() const;
    // Why the last request was refused; empty when it was served.
    QString lastRefusal() const;

    // Print side ----------------------------------------------------------------------------
    static inline const QByteArray PrintJobsPath = "/jobs/printjobs/";
    static inline const QByteArray PreviewsPath = "/previews/";
    static inline const QByteArray RenderJobsPath = "/jobs/renderjobs/";

    // The states a job's status answers, one per read (the last one stays); the job starts with
    // the first and moves on when printed. Default: "Pending", "Processing", "Completed".
    void setPrintJobStates(const QStringList &states);
    // The same for previews; a preview whose processing elements are updated starts again.
    // Default: "Processing", "Completed".
    void setPreviewStates(const QStringList &states);
    // From now on every token it issued answers 401 "Expired token".
    void setTokensExpired(bool expired);
    // Forgets every access token it issued: from now on they are answered 401 "Invalid token".
    void forgetAccessTokens();
    // The bytes of the preview files it serves: one A4 page, its upper half green.
    static QByteArray previewPDF();

    struct PrintJobRecord
    {
        int number = 0;
        QByteArray xml; // as created
        QStringList documentNames;
        QList<QByteArray> uploads; // per document, in order of the documents
        QList<QByteArray> documentSettings; // bodies of the documents' settings updates, in order
        bool printed = false;
        bool cancelled = false;
    };
    QList<PrintJobRecord> printJobs() const;

    // Render jobs: created with their XML, the document uploaded, the status read (the states of
    // setRenderJobStates, one per read), the output (previewPDF()) downloaded, cancelled.
    // Default states: "Processing", "Completed".
    void setRenderJobStates(const QStringList &states);
    struct RenderJobRecord
    {
        int number = 0;
        QByteArray xml; // as created
        QByteArray upload;
        bool cancelled = false;
    };
    QList<RenderJobRecord> renderJobs() const;
    // The account's print job list is read in pages of this many (the "ResultsPerPage" query
    // wins); "Page" counts from 1.
    void setJobsPerPage(int count);

    // Printers side --------------------------------------------------------------------------
    // The printers come from tests/support/cloud-printer-fixtures/printers.json: a colour inkjet
    // with a photo tray and borderless paper ("P100"), a laser printer ("P200") and an offline
    // inkjet ("P300"), all in the account's list at first.
    static inline const QByteArray PrintersPath = "/devices/printers/";
    // The printer IDs the account's list holds, in order.
    void setAccountPrinters(const QStringList &printerIDs);
    QStringList fixturePrinterIDs() const;
    // The status state and connection a printer answers from now on.
    void setPrinterState(const QString &printerID, const QString &state, bool online);
    QString printerEmail(const QString &printerID) const;

private:
    HttpResponse answerRequestToken(const HttpRequest &request);
    HttpResponse answerAccessToken(const HttpRequest &request);
    HttpResponse refuse(int status, const QByteArray &body, const QString &reason);
    std::optional<HttpResponse> scriptedFailure(const QByteArray &path);
    bool checkCommon(const HttpRequest &request, const Authorization &authorization, QString *reason);
    // The "PLAINTEXT" signature the client must send with the token secret (empty for none).
    QString plainTextSignature(const QString &tokenSecret) const;
    // Null when the body is an XML document whose root is "ns1:" + root with the namespace
    // declared on it and every element and attribute in that namespace; else the 400 refusal.
    std::optional<HttpResponse> checkXMLBody(const HttpRequest &request, const QByteArray &root);
    HttpResponse answerService(const HttpRequest &request);
    // Null when the client's headers and token pass; else the refusal.
    std::optional<HttpResponse> checkServiceRequest(const HttpRequest &request, const QByteArray &mediaType);
    HttpResponse answerPrintJobs(const HttpRequest &request, const QList<QByteArray> &segments);
    HttpResponse answerPreviews(const HttpRequest &request, const QList<QByteArray> &segments);
    HttpResponse answerRenderJobs(const HttpRequest &request, const QList<QByteArray> &segments);
    HttpResponse answerPrinters(const HttpRequest &request, const QList<QByteArray> &segments);
    void loadPrinterFixtures();
    QByteArray printJobXML(const PrintJobRecord &job, bool root) const;
    QString nextState(QStringList &sequence, int &position) const;

    struct PreviewRecord
    {
        int number = 0;
        int position = 0;
        QByteArray elements;
    };

    struct IssuedToken
    {
        QString secret;
        QString emailAddress;
        QString code;
    };

    mutable QMutex m_mutex;
    QString m_consumerKey;
    QString m_consumerSecret;
    QHash<QByteArray, QList<Failure>> m_failures;
    QHash<QByteArray, int> m_droppedAnswers;
    QHash<QString, IssuedToken> m_requestTokens;
    QHash<QString, IssuedToken> m_accessTokens;
    QStringList m_accessTokenOrder;
    QList<MailedCode> m_mailed;
    QString m_lastRefusal;
    QSet<QString> m_exchangeNonces;
    std::function<void(const MailedCode &)> m_mailObserver;
    quint64 m_serial = 0;
    QStringList m_printJobStates { QStringLiteral("Pending"), QStringLiteral("Processing"),
        QStringLiteral("Completed") };
    QStringList m_previewStates { QStringLiteral("Processing"), QStringLiteral("Completed") };
    bool m_tokensExpired = false;
    QList<PrintJobRecord> m_printJobs;
    QList<RenderJobRecord> m_renderJobs;
    QHash<int, int> m_renderJobPositions;
    QStringList m_renderJobStates { QStringLiteral("Processing"), QStringLiteral("Completed") };
    int m_jobsPerPage = 10;
    QHash<int, int> m_printJobPositions;
    QList<PreviewRecord> m_previews;
    QVariantList m_fixturePrinters;
    QStringList m_accountPrinters;
    LocalHttpServer m_server;
};

} // namespace testsupport
