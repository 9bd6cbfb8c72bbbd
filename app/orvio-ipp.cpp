// orvio-ipp URI: asks an IPP printer for all its attributes and prints them, one per line, as
// "name (syntax) = value" under the name of each group.
#include "Spoolcraft/PrintService/protocols/IPPConnectionHandler.h"
#include "Spoolcraft/PrintService/protocols/IPPRequest.h"
#include "Spoolcraft/PrintService/protocols/IPPResponse.h"
#include "platform/HTTPProxyChoice.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>

#include <cerrno>
#include <cstdio>

namespace {

QString formatValue(const IPPValue &value);

QString formatOne(const IPPValue &value)
{
    switch (value.tag()) {
    case 0x31:
        return value.dateTimeValue().toUTC().toString(Qt::ISODate);
    case 0x32: {
        const QSizeF size = value.resolutionValue();
        const bool inches = static_cast<const IPPResolutionValue &>(value).unitsAreInches();
        return QStringLiteral("%1x%2%3")
            .arg(size.width())
            .arg(size.height())
            .arg(inches ? QStringLiteral("dpi") : QStringLiteral("dpcm"));
    }
    case 0x33: {
        const IPPRange range = value.rangeValue();
        return QStringLiteral("%1-%2").arg(range.location).arg(range.location + range.length - 1);
    }
    case 0x34: {
        QStringList members;
        const IPPValueMap map = value.dictionaryRepresentationValue();
        for (auto it = map.begin(); it != map.end(); ++it)
            members << QStringLiteral("%1=%2").arg(it.key(), it.value() ? formatValue(*it.value()) : QString());
        return QStringLiteral("{%1}").arg(members.join(QLatin1Char(' ')));
    }
    case 0x35:
    case 0x36:
        return QStringLiteral("%1 [%2]").arg(
            value.stringValue(), static_cast<const IPPStringValueWithLanguage &>(value).language());
    case 0x22:
        return value.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        break;
    }
    if (isIPPNullMarker(value.objectValue()) || !value.objectValue().isValid())
        return value.syntaxName();
    return value.stringValue();
}

QString formatValue(const IPPValue &value)
{
    const QList<IPPValuePtr> values = value.arrayValue();
    if (values.isEmpty())
        return formatOne(value);
    QStringList parts;
    for (const IPPValuePtr &element : values)
        parts << formatOne(*element);
    return parts.join(QLatin1Char(','));
}

QString syntaxOf(const IPPValue &value)
{
    const QList<IPPValuePtr> values = value.arrayValue();
    return values.size() > 1 ? QStringLiteral("1setOf ") + values.first()->syntaxName() : value.syntaxName();
}

// Seconds without a byte of the printer's answer before the request is given up: an IPP printer
// answers within a second or two, while a raw data port takes the request in silence (and prints
// it as a job).
constexpr double AnswerSeconds = 10;

// A failure at the proxy ("host:port"), set in `source` (an environment variable, or settings):
// the request never reached the printer.
QString proxyFailureInWords(const QString &proxy, const QString &where, const QString &source,
    const platform::ErrorPtr &error, const platform::ErrorPtr &cause, double answerSeconds)
{
    const bool variable = source.endsWith(QLatin1String("_proxy")) || source.endsWith(QLatin1String("_PROXY"));
    const QString check = variable ? QStringLiteral("check the proxy setting (%1)").arg(source)
                                   : QStringLiteral("check %1").arg(source.isEmpty() ? QStringLiteral("the proxy settings") : source);
    const auto HTTP = cause && cause->domain() == IPPErrors::HTTPDomain ? cause : nullptr;
    const auto URL = cause && cause->domain() == platform::Error::URLDomain ? cause : nullptr;
    bool answered = false;
    int status = URL ? URL->userInfo().value(platform::ErrorFailingProxyStatusKey).toInt(&answered) : 0;
    if (HTTP) {
        status = int(HTTP->code());
        answered = true;
    }
    if (answered && (status == 407 || status == 401))
        return QStringLiteral("the proxy at %1 asks for a user name and password (HTTP %2), so the request did not "
                              "reach %3: %4")
            .arg(proxy)
            .arg(status)
            .arg(where,
                variable ? QStringLiteral("give them in %1 (http://user:password@%2)").arg(source, proxy)
                         : QStringLiteral("give them in %1").arg(source.isEmpty() ? QStringLiteral("the proxy settings") : source));
    if (answered)
        return QStringLiteral("the proxy at %1 refused the connection to %2 (HTTP %3): %4")
            .arg(proxy, where)
            .arg(status)
            .arg(check);
    const auto beneath
        = URL ? URL->userInfo().value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>() : nullptr;
    const bool refused
        = beneath && beneath->domain() == platform::Error::POSIXDomain && beneath->code() == ECONNREFUSED;
    const qint64 code = URL ? URL->code() : 0;
    if (code == platform::URLError::CannotFindHost)
        return QStringLiteral("cannot find the host of the proxy %1: %2").arg(proxy, check);
    if (code == platform::URLError::CannotConnectToHost && refused)
        return QStringLiteral("nothing listens at the proxy %1 (the connection was refused): %2").arg(proxy, check);
    if (code == platform::URLError::TimedOut)
        return QStringLiteral("no answer from the proxy %1 within %2 seconds: %3")
            .arg(proxy)
            .arg(answerSeconds)
            .arg(check);
    const QString why = beneath ? beneath->localizedDescription()
        : URL                   ? URL->localizedDescription()
                                : error->localizedDescription();
    return QStringLiteral("the request to %1 failed at the proxy %2 (%3): %4").arg(where, proxy, why, check);
}

// What went wrong, in words for a person: what was (or was not) found at the address.
QString failureInWords(const QUrl &uri, const platform::ErrorPtr &error, double answerSeconds)
{
    const QString host = uri.host();
    const QUrl HTTPURL = IPPConnectionHandler::HTTPURLForIPPTargetURL(uri, false);
    const int port = HTTPURL.port();
    const QString where = QStringLiteral("%1 port %2").arg(host).arg(port);
    if (!error)
        return QStringLiteral("no answer from %1").arg(where);
    const auto cause = error->userInfo().value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>();
    // Where the request failed at a proxy, the printer is not to blame.
    QString proxy = error->userInfo().value(platform::ErrorFailingProxyKey).toString();
    if (proxy.isEmpty() && cause && cause->domain() == platform::Error::URLDomain)
        proxy = cause->userInfo().value(platform::ErrorFailingProxyKey).toString();
    if (!proxy.isEmpty())
        return proxyFailureInWords(
            proxy, where, platform::HTTPProxyChoice::forURL(HTTPURL).source, error, cause, answerSeconds);
    if (cause && cause->domain() == IPPErrors::HTTPDomain) {
        const qint64 status = cause->code();
        if (status == 401)
            return QStringLiteral("the printer at %1 asks for a user name and password (HTTP 401)").arg(where);
        // Only a proxy answers 407: the request never reached the printer.
        if (status == 407)
            return QStringLiteral("a proxy on the way to %1 asks for a user name and password (HTTP 407): give "
                                  "them in the proxy's address (http://user:password@proxy:port)")
                .arg(where);
        return QStringLiteral("no IPP printer at %1: the web server there answered HTTP %2 for %3")
            .arg(where)
            .arg(status)
            .arg(uri.path().isEmpty() ? QStringLiteral("/") : uri.path());
    }
    if (cause && cause->domain() == platform::Error::URLDomain) {
        const auto beneath = cause->userInfo().value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>();
        if (cause->code() == platform::URLError::TimedOut && beneath
            && beneath->domain() == platform::Error::POSIXDomain && beneath->code() == ETIMEDOUT)
            return QStringLiteral("no connection to %1 could be made within %2 seconds: nothing answers at that "
                                  "address (the printer may be off or asleep, or on another network)")
                .arg(where)
                .arg(answerSeconds);
        switch (cause->code()) {
        case platform::URLError::CannotConnectToHost:
            return QStringLiteral("nothing listens at %1 (the connection was refused): no printer there, or not "
                                  "on this port (IPP printers listen on port 631)")
                .arg(where);
        case platform::URLError::CannotFindHost:
            return QStringLiteral("cannot find the host %1").arg(host);
        case platform::URLError::TimedOut:
            return QStringLiteral("no answer from %1 within %2 seconds; the port may be a printer's raw data port "
                                  "(such as 9100), which takes what it is sent as a job instead of answering: use "
                                  "the printer's IPP address (port 631)")
                .arg(where)
                .arg(answerSeconds);
        case platform::URLError::NetworkConnectionLost:
        case platform::URLError::BadServerResponse:
            return QStringLiteral("no IPP printer at %1: it closed the connection or answered something other "
                                  "than HTTP (a raw data port, such as 9100, does)")
                .arg(where);
        case platform::URLError::SecureConnectionFailed:
        case platform::URLError::ServerCertificateUntrusted:
            return QStringLiteral("no secure connection could be made to %1: %2")
                .arg(where, cause->localizedDescription());
        case IPPConnectionHandler::ResponseTooLargeErrorCode:
            return QStringLiteral("no IPP printer at %1: %2").arg(where, cause->localizedDescription());
        default:
            return QStringLiteral("the request to %1 failed: %2").arg(where, cause->localizedDescription());
        }
    }
    if (error->domain() == IPPErrors::Domain && error->code() == 0x0500 && !cause)
        return QStringLiteral("no IPP printer at %1: its answer is not an IPP message").arg(where);
    return QStringLiteral("the request to %1 failed: %2").arg(where, error->localizedDescription());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    const char *const usage = "usage: orvio-ipp URI   (an ipp, ipps, http or https address of a printer)\n"
                              "Asks the printer for all its attributes and prints them under the name of each group.\n";
    if (arguments.size() == 2 && (arguments.at(1) == QLatin1String("--help") || arguments.at(1) == QLatin1String("-h"))) {
        out << usage;
        return 0;
    }
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--version")) {
        out << "orvio-ipp " << ORVIO_VERSION << "\n";
        return 0;
    }
    if (arguments.size() != 2) {
        err << usage;
        return 2;
    }
    const QUrl uri(arguments.at(1), QUrl::StrictMode);
    const QString scheme = uri.scheme().toLower();
    if (!uri.isValid() || uri.host().isEmpty()
        || !QStringList { QStringLiteral("ipp"), QStringLiteral("ipps"), QStringLiteral("http"),
            QStringLiteral("https") }
                .contains(scheme)) {
        err << "orvio-ipp: not a printer address: " << arguments.at(1) << "\n";
        return 2;
    }

    int status = 1;
    auto request = IPPRequest::printerAttributesRequest(uri);
    if (!request) {
        err << "orvio-ipp: the address cannot be sent in a request\n";
        return 2;
    }
    request->setRequestedAttributes({ QStringLiteral("all") });
    // Tests of a port that never answers shorten the wait; not an option.
    bool answerSet = false;
    double answerSeconds = qEnvironmentVariable("ORVIO_IPP_ANSWER_SECONDS").toDouble(&answerSet);
    if (!answerSet || answerSeconds <= 0)
        answerSeconds = AnswerSeconds;
    request->setTimeoutInterval(answerSeconds);
    request->sendTo(
        uri, [&](IPPRequest *, const std::shared_ptr<IPPResponse> &response, const platform::ErrorPtr &error) {
            if (!response) {
                err << "orvio-ipp: " << failureInWords(uri, error, answerSeconds) << "\n";
            } else {
                out << "status: " << response->statusDescription() << " (0x"
                    << QString::number(response->statusCode(), 16) << ")\n";
                for (const IPPAttributeGroupPtr &group : response->groups()) {
                    out << group->name() << ":\n";
                    for (const IPPAttributePtr &attribute : group->attributes())
                        if (attribute->value())
                            out << "    " << attribute->name() << " (" << syntaxOf(*attribute->value())
                                << ") = " << formatValue(*attribute->value()) << "\n";
                }
                status = response->successfulOk() ? 0 : 1;
            }
            QCoreApplication::exit(status);
        });
    app.exec();
    request->cancel();
    return status;
}
