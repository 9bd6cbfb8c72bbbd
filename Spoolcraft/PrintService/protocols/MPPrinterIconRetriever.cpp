/*
 * Asks a printer for its icon address over IPP and decides whether an address may be used. start()
 * builds the printer's URI and sends an attributes request; the response handler picks one icon,
 * checks its host against the printer's, drops the request and reports to the delegate. The check
 * is static, so addresses from other sources can go through it too.
 */
#include "MPPrinterIconRetriever.h"

#include "IPPURISupport.h"

#include "platform/RunLoop.h"

#include <QtNetwork/QHostAddress>

#include <atomic>

namespace {
std::atomic<int> ippPort { 0 };

QString bareHost(QString host)
{
    // Brackets around an IPv6 literal are removed so that hosts written with and without them
    // compare equal.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return host;
}
} // namespace

void MPPrinterIconRetriever::notifyDidFinishWithIconURL(const QUrl &url)
{
    if (m_delegate)
        m_delegate->printerIconRetriverDidObtainIconURL(this, url);
}

void MPPrinterIconRetriever::notifyDidFailWithError(const platform::ErrorPtr &error)
{
    if (m_delegate)
        m_delegate->printerIconRetriverFailedWithError(this, error);
}

bool MPPrinterIconRetriever::isAcceptableIconURL(const QUrl &url, const MPPrinterIconPrinter &printer)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    const QString printerHost = bareHost(printer.IPAddress());
    const QString iconHost = bareHost(url.host());
    if (printerHost.isEmpty() || iconHost.isEmpty())
        return false;
    QHostAddress a, b;
    // Two literals are compared as addresses, so different spellings of one IPv6 address match,
    // and an IPv4-mapped form matches its IPv4 address. A name against a literal falls to the text
    // comparison and is refused, as no lookup is made.
    if (a.setAddress(printerHost) && b.setAddress(iconHost))
        return a.isEqual(b, QHostAddress::TolerantConversion);
    return printerHost.compare(iconHost, Qt::CaseInsensitive) == 0;
}

MPIPPPrinterIconRetriever::~MPIPPPrinterIconRetriever()
{
    dropRequest();
}

void MPIPPPrinterIconRetriever::setIPPPort(int port)
{
    ippPort = port;
}

std::optional<QUrl> MPIPPPrinterIconRetriever::IPPPrinterURI() const
{
    const QString address = bareHost(printer() ? printer()->IPAddress() : QString());
    if (address.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("ipp"));
    url.setHost(address);
    if (ippPort > 0)
        url.setPort(ippPort);
    url.setPath(QStringLiteral("/ipp/printer"));
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void MPIPPPrinterIconRetriever::start()
{
    if (m_started)
        return;
    m_started = true;
    const auto uri = IPPPrinterURI();
    if (!uri) {
        notifyDidFailWithError(nullptr);
        return;
    }
    m_request = ::IPPRequest::printerAttributesRequest(*uri);
    if (!m_request) {
        m_started = false;
        notifyDidFailWithError(nullptr);
        return;
    }
    m_request->setDelegate(this);
    m_request->sendTo(*uri);
}

void MPIPPPrinterIconRetriever::cancel()
{
    m_started = false;
    dropRequest();
}

void MPIPPPrinterIconRetriever::dropRequest()
{
    if (!m_request)
        return;
    // Moved out first, so m_request is already null if cancelling leads back here. The delegate is
    // cleared before cancel() so that no report comes from it.
    const std::shared_ptr<::IPPRequest> request = std::move(m_request);
    request->setDelegate(nullptr);
    request->cancel();
    // We may be inside the request's own callback: let it go once the loop turns.
    platform::RunLoop::current()->perform([request] {});
}

void MPIPPPrinterIconRetriever::requestDidReceiveResponse(
    ::IPPRequest *, const std::shared_ptr<IPPResponse> &response, const platform::ErrorPtr &error)
{
    QUrl iconURL;
    if (response && response->successfulOk()) {
        const QVariant icons
            = response->printerAttributes().value_or(QVariantMap()).value(QStringLiteral("printer-icons"));
        QVariant chosen = icons;
        if (icons.typeId() == QMetaType::QVariantList) {
            const QVariantList list = icons.toList();
            // A list of three gives its second entry and any other non-empty list its first.
            chosen = list.isEmpty() ? QVariant() : list.at(list.size() == 3 ? 1 : 0);
        }
        if (chosen.typeId() == QMetaType::QUrl)
            iconURL = chosen.toUrl();
    }
    if (iconURL.isValid() && printer() && isAcceptableIconURL(iconURL, *printer())) {
        // m_started stays set on this path, so start() does nothing more until cancel() is called.
        dropRequest();
        notifyDidFinishWithIconURL(iconURL);
        return;
    }
    // An error is passed on only when no response came; a response without a usable icon is
    // reported with a null error.
    const platform::ErrorPtr reported = response ? nullptr : error;
    m_started = false;
    dropRequest();
    notifyDidFailWithError(reported);
}
