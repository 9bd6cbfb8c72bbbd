/*
 * Takes a style sheet already on disk, fetches the files its text refers to into the sheet's own
 * folder and writes the sheet back with local names. processCSSFile collects the ranges of each
 * address and schedules one request per address; the downloader's callbacks turn the results into
 * replacements, and the end of loading starts the rewrite and the report. Ranges are positions in
 * the text as first read, so that text must stay unchanged until the rewrite. State is cleared
 * after the delegate is told, unless the delegate started another sheet or destroyed the
 * processor.
 */
#include "documents/SavedPages/KRCSSProcessor.h"

#include "documents/SavedPages/KRHTMLStringExtension.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

KRCSSProcessor::KRCSSProcessor(const QVariantMap &requestHeaders) : m_requestHeaders(requestHeaders)
{
}

KRCSSProcessor::~KRCSSProcessor()
{
    // Detached before the cancel, so that cancelling cannot call back into an object being
    // destroyed.
    if (m_resourcesDownloader) {
        m_resourcesDownloader->setDelegate(nullptr);
        m_resourcesDownloader->cancel();
    }
}

void KRCSSProcessor::stopProcessing()
{
    m_processing = false;
    m_CSSURL.clear();
    m_CSSFilePath.clear();
    m_CSSText.clear();
    m_URLRangeTable.clear();
    m_relativePathRangeTable.clear();
    if (m_resourcesDownloader) {
        m_resourcesDownloader->setDelegate(nullptr);
        m_resourcesDownloader->cancel();
        m_resourcesDownloader.reset();
    }
}

void KRCSSProcessor::processCSSFile(const QString &path, const QUrl &URL)
{
    // Asking again for the sheet in progress keeps its downloads; any other path or address
    // abandons the current sheet.
    if (m_processing && URL == m_CSSURL && path == m_CSSFilePath)
        return;
    stopProcessing();
    m_CSSURL = URL;
    m_CSSFilePath = path;

    QFile file(path);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = file.open(QIODevice::ReadOnly) ? decoder.decode(file.readAll()) : QString();
    // An unreadable file or bytes that are not valid UTF-8 fail here, before anything is written,
    // so the file stays as it was.
    if (URL.isEmpty() || !file.isOpen() || decoder.hasError()) {
        reportFailure();
        return;
    }
    m_CSSText = text;
    m_processing = true;

    const QString prefix = QStringLiteral("CSS_%1").arg(QFileInfo(path).completeBaseName());
    m_resourcesDownloader = KRWebResourcesDownloader::create(QFileInfo(path).absolutePath(), prefix, m_requestHeaders);
    if (!m_resourcesDownloader) {
        reportFailure();
        return;
    }
    m_resourcesDownloader->setDelegate(this);
    // A sheet may take local files only when it is local itself.
    m_resourcesDownloader->setAllowsFileURLs(URL.isLocalFile());

    const auto ranges = KRHTMLStringExtension::referenceURLRangesInStyle(
        m_CSSText, KRRange::rangeWithLocation(0, quint64(m_CSSText.size())));
    for (const KRRange &range : ranges) {
        const QString reference = m_CSSText.mid(qsizetype(range.location), qsizetype(range.length)).trimmed();
        const QUrl address = URL.resolved(QUrl(reference, QUrl::StrictMode));
        if (reference.isEmpty() || !address.isValid() || address.isRelative())
            continue;
        // References that resolve to the same address share one entry: a.png and ./a.png give one
        // request with two ranges.
        auto entry = std::find_if(m_URLRangeTable.begin(), m_URLRangeTable.end(), [&](const auto &e) { return e.first == address; });
        if (entry == m_URLRangeTable.end())
            m_URLRangeTable.append({ address, { range } });
        else
            entry->second.append(range);
    }
    if (m_URLRangeTable.isEmpty()) {
        reportSuccess();
        return;
    }
    // Scheduling may end in a callback that stops or destroys this object, so the loop walks a
    // copy of the table and checks both cases before each request.
    const std::weak_ptr<bool> alive = m_alive;
    const auto table = m_URLRangeTable;
    for (const auto &entry : table) {
        if (alive.expired() || !m_resourcesDownloader)
            return;
        m_resourcesDownloader->scheduleRequestWithURL(entry.first);
    }
}

void KRCSSProcessor::resourcesDownloaderDidLoadResourceWithURL(
    KRWebResourcesDownloader *, const QUrl &URL, const QVariantMap &, const QString &path)
{
    if (URL.isEmpty() || path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    for (const auto &entry : std::as_const(m_URLRangeTable)) {
        if (entry.first != URL)
            continue;
        for (const KRRange &range : entry.second)
            m_relativePathRangeTable.insert(range.location, { range, name });
    }
}

void KRCSSProcessor::resourcesDownloaderDidFailLoadResourceWithURL(KRWebResourcesDownloader *, const QUrl &URL)
{
    for (const auto &entry : std::as_const(m_URLRangeTable)) {
        if (entry.first != URL)
            continue;
        // A failed address is replaced too, so the saved sheet no longer names the original one.
        for (const KRRange &range : entry.second)
            m_relativePathRangeTable.insert(range.location, { range, QStringLiteral("/failed") });
    }
}

void KRCSSProcessor::resourcesDownloaderDidFinishLoading(KRWebResourcesDownloader *)
{
    finishRewriting();
}

void KRCSSProcessor::finishRewriting()
{
    // With references at 20 and 60, putting 4 more characters in at 20 first would move the second
    // to 64; replacing the one at 60 first leaves 20 correct.
    QString text = m_CSSText;
    // From the end, so earlier locations stay valid.
    for (auto it = m_relativePathRangeTable.constEnd(); it != m_relativePathRangeTable.constBegin();) {
        --it;
        const KRRange &range = it->first;
        if (range.location + range.length <= quint64(text.size()))
            text.replace(qsizetype(range.location), qsizetype(range.length), it->second);
    }
    m_processedCSSText = text;
    QSaveFile file(m_CSSFilePath);
    // QSaveFile replaces the sheet only on commit, so a failed write leaves the downloaded text in
    // place.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
    if (written)
        reportSuccess();
    else
        reportFailure();
}

void KRCSSProcessor::reportSuccess()
{
    m_processing = false;
    const std::weak_ptr<bool> alive = m_alive;
    // The delegate can still read CSSURL here, because stopProcessing clears it only afterwards.
    // If the delegate starts another sheet, m_processing is true again and the new state must not
    // be cleared.
    if (m_delegate)
        m_delegate->CSSProcessorDidFinish(this);
    if (!alive.expired() && !m_processing)
        stopProcessing();
}

void KRCSSProcessor::reportFailure()
{
    m_processing = false;
    const std::weak_ptr<bool> alive = m_alive;
    if (m_delegate)
        m_delegate->CSSProcessorDidFailWithError(this, nullptr);
    if (!alive.expired() && !m_processing)
        stopProcessing();
}
