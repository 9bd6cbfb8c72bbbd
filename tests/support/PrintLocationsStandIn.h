#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace testsupport {

class TestCertificateAuthority;

using StandInHeaders = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart form-data body.
struct StandInPart
{
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    StandInHeaders headers;
    QByteArray body;
};

// A request as the stand-in received it.
struct StandInRequest
{
    QByteArray method;
    // Decoded; answers are chosen by it.
    QString path;
    // As sent, with its percent-encodings kept (the query is kept so too).
    QString rawPath;
    QString query;
    StandInHeaders headers;
    QByteArray body;
    QList<StandInPart> parts;
    // Why the request was refused with 400 for what it carried on the wire; empty when it passed.
    QString refusal;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
};

struct StandInAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/xml";
    StandInHeaders headers;
};

// A stand-in for the print-locations service on 127.0.0.1, over HTTP or over HTTPS with a
// certificate of a test authority, serving from a thread of its own. Answers are chosen per method
// and path (fixture XML from tests/support/print-location-fixtures or given bytes, with a chosen
// status); answers to a held path wait until the test releases them. Every request is recorded.
// Before any answer it checks what the SDK puts on the wire and refuses with 400 (recording why)
// a request that carries a field the SDK's header table does not have (besides Host, Connection,
// the length and the body's type), a "User-Agent" that is not four "/"-separated parts, both or
// neither of "Authorization" and "X-Orvio-UserTag" (the activation carries its Base64 "tag:key"
// credential in "Authorization" besides the tag, or the user's header alone), a create
// body that is not labelled form-encoded UTF-8 with its
// exact length, or an upload that is not one part labelled "multipart/form-data; charset=utf-8;
// boundary=..." with the part's lines in the SDK's order.
class PrintLocationsStandIn
{
public:
    enum class Scheme { Http, Https };

    // HTTPS uses the shared test authority unless another is given.
    explicit PrintLocationsStandIn(Scheme scheme = Scheme::Http, const TestCertificateAuthority *authority = nullptr);
    ~PrintLocationsStandIn();
    PrintLocationsStandIn(const PrintLocationsStandIn &) = delete;
    PrintLocationsStandIn &operator=(const PrintLocationsStandIn &) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "127.0.0.1:port".
    QString hostAndPort() const;
    QUrl url(const QString &pathAndQuery) const;

    // An empty method answers every method of the path.
    void setAnswer(const QByteArray &method, const QString &path, const StandInAnswer &answer);
    // The answer to an upload to the path whose one part carries this form field name; it wins
    // over the path's answer (uploads running side by side get answers of their own).
    void setUploadAnswer(const QString &path, const QByteArray &partName, const StandInAnswer &answer);
    void setFixture(const QByteArray &method, const QString &path, const QString &fixtureName, int status = 200);
    // Asked first for every request that passed the wire checks (on the stand-in's thread); its
    // answer wins over the path's, none falls through to it. For a service that keeps state.
    using Responder = std::function<std::optional<StandInAnswer>(const StandInRequest &)>;
    void setResponder(Responder responder);
    // For requests without an answer of their own; 404 with no body unless set.
    void setDefaultAnswer(const StandInAnswer &answer);

    void setHeld(const QString &path, bool held);
    // The next request of the path is read whole and recorded, then its connection drops before
    // a byte of the answer leaves.
    void dropAnswerNext(const QString &path);
    int heldCount() const;
    void releaseAll();

    QList<StandInRequest> requests() const;
    int requestCount() const;
    // On unless switched off (by tests of the HTTP layer itself, whose requests are not the SDK's).
    void setWireChecks(bool on);
    // The reasons of the requests refused for their wire format, in order.
    QStringList refusals() const;
    // Checks what a request carries on the wire; empty when it passes.
    static QString wireRefusal(const StandInRequest &request);
    // Why a create body is not the form-encoded parameters the service reads; empty when it is.
    static QString createBodyRefusal(const QByteArray &body);

    static QByteArray fixture(const QString &name);

private:
    class Server;
    class Worker;
    std::unique_ptr<Worker> m_worker;
    Scheme m_scheme;
    quint16 m_port = 0;
};

} // namespace testsupport
