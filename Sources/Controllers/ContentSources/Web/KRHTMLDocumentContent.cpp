/*
 * Collects the body of an HTML page or web archive block by block and answers questions about it
 * while it loads. appendData() decodes each block with one running decoder and keeps the bytes
 * beside the text; on the first decoding error turnRaw() swaps the text for those bytes, and the
 * content stays raw from then on. Web archives are raw from their first block. HTMLTitle() and
 * redirectHTMLURL() search the decoded text, so they can find more as further blocks arrive.
 */
#include "KRHTMLDocumentContent.h"

#include "platform/Device.h"
#include "platform/StringEncoding.h"
#include "platform/UserDefaults.h"

namespace {

// Counted in UTF-16 units of decoded text; the closing title tag must lie within this length too.
constexpr qsizetype HTMLTitleSearchLength = 4096;
const QString WebArchiveMIMEType = QStringLiteral("application/x-webarchive");

// The initializer runs at program start and registers the class with its MIME type test and a
// factory.
const bool registeredKRHTMLDocumentContent = [] {
    KRWebContent::registerWebContentClass(
        { QStringLiteral("KRHTMLDocumentContent"), &KRHTMLDocumentContent::acceptsMIMEType,
            [](const platform::HTTPURLResponsePtr &response, const std::optional<platform::URLRequest> &request)
                -> KRWebContentPtr { return std::make_shared<KRHTMLDocumentContent>(response, request); } });
    return true;
}();

QString HTMLEncodingNameForResponse(const platform::HTTPURLResponsePtr &response)
{
    const auto encoding
        = platform::StringEncoding::fromIANACharsetName(response ? response->textEncodingName() : QString());
    return encoding.isValid() ? encoding.IANACharsetName() : QStringLiteral("utf-8");
}

} // namespace

KRHTMLDocumentContent::KRHTMLDocumentContent(
    const platform::HTTPURLResponsePtr &response, const std::optional<platform::URLRequest> &request)
    : KRWebContentBase(response, request)
    , m_encodingName(HTMLEncodingNameForResponse(response))
    , m_decoder(m_encodingName.toLatin1().constData())
{
    // A charset name can pass the platform's lookup and still be unknown to Qt's decoder. Name and
    // decoder then change together, so that encodingName() reports what is really used.
    if (!m_decoder.isValid()) {
        m_encodingName = QStringLiteral("utf-8");
        m_decoder = QStringDecoder(QStringDecoder::Utf8);
    }
}

KRHTMLDocumentContent::~KRHTMLDocumentContent() = default;

bool KRHTMLDocumentContent::acceptsMIMEType(const QString &MIMEType)
{
    const QString type = MIMEType.toLower();
    return type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml")
        || type == WebArchiveMIMEType;
}

void KRHTMLDocumentContent::turnRaw(const QByteArray &data)
{
    // The failing block is not yet in m_receivedBytes, so it is added here: after 100 good bytes,
    // a failing block of 50 leaves 150 raw bytes in their original order.
    m_rawData = m_receivedBytes + data;
    m_receivedBytes.clear();
    m_decodedData.reset();
}

void KRHTMLDocumentContent::appendData(const QByteArray &data)
{
    KRWebContentBase::appendData(data);
    if (m_rawData) {
        m_rawData->append(data);
        return;
    }
    // Reached only by an archive's first block; later ones are appended by the raw branch above.
    if (!m_decodedData && MIMEType().toLower() == WebArchiveMIMEType) {
        m_rawData = data;
        return;
    }
    // One decoder for the whole body: a character split between two blocks is completed by the
    // next block; only bytes that are no text in the encoding turn the page raw.
    const QString text = m_decoder.decode(data);
    if (m_decoder.hasError()) {
        turnRaw(data);
        return;
    }
    m_receivedBytes.append(data);
    // The text can be empty, for instance when a block holds only the first byte of a two-byte
    // character. The optional is set all the same, and that byte is already kept in
    // m_receivedBytes.
    if (m_decodedData)
        m_decodedData->append(text);
    else
        m_decodedData = text;
}

QString KRHTMLDocumentContent::HTMLTitle() const
{
    // Only a title that was found is cached; an empty result is searched for again on the next
    // call, when more of the page may be there.
    if (!m_HTMLTitle.isEmpty() || !m_decodedData)
        return m_HTMLTitle;
    const QString head = m_decodedData->left(HTMLTitleSearchLength);
    const qsizetype open = head.indexOf(QLatin1String("<title>"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return {};
    // 7 is the length of the opening tag. In "<html><title> News </title>" the tag is at 6, the
    // text runs from 13 to 19, and trimming leaves "News".
    const qsizetype start = open + 7;
    const qsizetype close = head.indexOf(QLatin1String("</title>"), start, Qt::CaseInsensitive);
    if (close < 0)
        return {};
    m_HTMLTitle = head.mid(start, close - start).trimmed();
    return m_HTMLTitle;
}

QString KRHTMLDocumentContent::title() const
{
    if (m_rawData)
        return suggestedFileName();
    if (m_decodedData)
        return HTMLTitle();
    return {};
}

bool KRHTMLDocumentContent::readyLoadToWebView() const
{
    if (MIMEType() != QLatin1String("text/html"))
        return false;
    const QString address = URL().toString(QUrl::FullyEncoded);
    for (const QVariant &host : platform::UserDefaults::standard().arrayForKey(ReadyLoadHostsKey)) {
        const QString name = host.toString();
        // Empty entries are skipped because each address contains the empty text and would match.
        if (!name.isEmpty() && address.contains(name))
            return true;
    }
    return false;
}

QUrl KRHTMLDocumentContent::redirectHTMLURL() const
{
    if (!m_decodedData)
        return {};
    if (platform::Device::current().userInterfaceIdiom() != platform::Device::UserInterfaceIdiom::Pad)
        return {};
    const QString domain = platform::UserDefaults::standard().stringForKey(RefreshSearchDomainKey);
    const auto ownRequest = request();
    // The domain is looked for in the address that was requested, not in that of the response. An
    // empty setting turns the redirect off.
    if (domain.isEmpty() || !ownRequest || !ownRequest->URL().toString(QUrl::FullyEncoded).contains(domain))
        return {};
    const QString &text = *m_decodedData;
    const QLatin1String marker("META http-equiv=\"refresh\"");
    const qsizetype found = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (found < 0)
        return {};
    const qsizetype end = text.indexOf(QLatin1Char('>'), found + marker.size());
    if (end < 0)
        return {};
    // Cutting out this one tag keeps a quoted address further down the page from being taken for
    // the target.
    const QString tag = text.mid(found, end - found);
    const qsizetype open = tag.indexOf(QLatin1String("URL='"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return {};
    const qsizetype start = open + 5;
    const qsizetype close = tag.indexOf(QLatin1Char('\''), start);
    if (close < 0)
        return {};
    const QUrl target(tag.mid(start, close - start).trimmed());
    if (!target.isValid() || target.isEmpty())
        return {};
    // A relative target is resolved against the page's own address: "c" on a page at /a/b leads to
    // /a/c.
    return target.isRelative() ? URL().resolved(target) : target;
}
