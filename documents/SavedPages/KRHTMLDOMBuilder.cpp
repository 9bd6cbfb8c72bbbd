/*
 * Turns the reports of a DOM walk into an HTML file, with the resources, style sheets and frames
 * it refers to saved locally. The walk appends markup to one growing string and records the range
 * of each address; downloads and child builders later map those ranges to relative paths, and save
 * applies them all at the end. Frames are taken one at a time, since a child may borrow the
 * parent's iterator, while downloads run alongside. checkEnd is the gate the paths lead to: it
 * reports the end of the walk once, then saves when no frame, download or style sheet is
 * outstanding. Callbacks can destroy the builder, so deferred work holds a weak pointer to
 * m_alive.
 */
#include "documents/SavedPages/KRHTMLDOMBuilder.h"

#include "foundation/KRFile.h"
#include "foundation/RegularExpressionAdditions.h"
#include "documents/SavedPages/KRHTMLStringExtension.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>

namespace {

// Keys of the documentInfo given to a child builder. The parent reads them back when the child
// ends, to know which frame it was and which range of the parent's text to replace.
const QString FrameIDKey = QStringLiteral("id");
const QString FrameRangeKey = QStringLiteral("range");

platform::ErrorPtr posixError(const QString &description)
{
    return platform::makeError(QStringLiteral("NSPOSIXErrorDomain"), -1, description);
}

// The five predefined entities, each decoded once in a single pass.
QString decodeEntities(const QString &text)
{
    // One pass keeps double-escaped text intact: in "&amp;lt;" only "&amp;" matches, and the
    // search goes on behind it, so the result is "&lt;" and not "<".
    if (!text.contains(QLatin1Char('&')))
        return text;
    static const QRegularExpression entity(QStringLiteral("&(lt|gt|quot|apos|amp);"));
    QString result;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        result += name == QLatin1String("lt") ? u'<'
            : name == QLatin1String("gt")     ? u'>'
            : name == QLatin1String("quot")   ? u'"'
            : name == QLatin1String("apos")   ? u'\''
                                              : u'&';
        last = match.capturedEnd();
    }
    // The tail behind the last match; with no match at all this is the whole text.
    result += QStringView(text).mid(last);
    return result;
}

// For text between tags, where quotes have no special meaning and are left alone.
QString escapeText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            result += QLatin1String("&amp;");
        else if (c == u'<')
            result += QLatin1String("&lt;");
        else if (c == u'>')
            result += QLatin1String("&gt;");
        else
            result += c;
    }
    return result;
}

// Writes special characters as hexadecimal references, so a&b becomes a&#x26;b. The written value
// can be longer than the original, which is why callers take the range of the escaped text and not
// the length of the value.
QString escapeAttributeValue(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'&')
            result += QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
        else
            result += c;
    }
    return result;
}

// Style text goes between double quotes; the walk sends none, but a page's own text is not trusted.
QString escapeStyle(const QString &styles)
{
    QString result = styles;
    return result.replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Text inside a style element must not close it.
QString styleElementText(const QString &text)
{
    // In CSS a backslash before a slash stands for the slash itself, so the style keeps its
    // meaning.
    QString result = text;
    return result.replace(QLatin1String("</"), QLatin1String("<\\/"));
}

// Attribute names are written without escaping, so one holding a space, a quote or an angle
// bracket would break up the tag.
bool isAttributeName(const QString &name)
{
    static const QRegularExpression valid(QStringLiteral("^[^\\s\"'<>/=&]+$"));
    return valid.match(name).hasMatch();
}

// Tag names are written as they are too. The first character has to be a letter, so node names
// such as #text do not pass.
bool isTagName(const QString &name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9:_.-]*$"));
    return valid.match(name).hasMatch();
}

// Expects a lower-case tag, as the callers pass it.
bool isVoidElement(const QString &tag)
{
    static const QSet<QString> voids = { "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
        "param", "source", "track", "wbr" };
    return voids.contains(tag);
}

// Data URIs are kept as written; anything short counts as an address.
bool countsAsAddress(const QString &value)
{
    // The bare "data:" has 5 characters and still counts as an address; "data:,x" does not, and
    // neither does "DATA:,x", since case is ignored.
    return !value.isEmpty()
        && (value.size() <= 5 || !value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive));
}

QString processName()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

} // namespace

KRHTMLDOMBuilder::KRHTMLDOMBuilder(platform::WebView *webView, const QVariantMap &requestHeader)
    : KRHTMLDOMBuilder(std::make_unique<KRHTMLDOMIterator>(webView), requestHeader)
{ }

// For the top document: the folder path stays empty here, and is set up once the walk reports the
// title that names it.
KRHTMLDOMBuilder::KRHTMLDOMBuilder(std::unique_ptr<KRHTMLDOMIterator> iterator, const QVariantMap &requestHeader)
    : m_DOMIterator(std::move(iterator))
    , m_documentFileName(QStringLiteral("index.html"))
    , m_resourcesFolderName(QStringLiteral("resources"))
    , m_requestHeader(requestHeader)
{ }

// For frames: the folder and file name are given, and the iterator may be the parent's own, which
// is why it is shared.
KRHTMLDOMBuilder::KRHTMLDOMBuilder(const std::shared_ptr<KRHTMLDOMIterator> &iterator,
    const QString &documentFolderPath, const QString &documentFileName, const QVariantMap &documentInfo,
    const QVariantMap &requestHeader)
    : m_DOMIterator(iterator)
    , m_documentFolderPath(documentFolderPath)
    , m_documentFileName(documentFileName)
    , m_documentInfo(documentInfo)
    , m_requestHeader(requestHeader)
{ }

KRHTMLDOMBuilder::~KRHTMLDOMBuilder()
{
    *m_alive = false;
    // A shared iterator may report to another builder by now, and that builder's delegate must not
    // be cleared.
    if (m_DOMIterator && m_DOMIterator->delegate() == this)
        m_DOMIterator->setDelegate(nullptr);
    if (m_resourcesDownloader) {
        m_resourcesDownloader->setDelegate(nullptr);
        m_resourcesDownloader->cancel();
    }
    if (m_CSSProcessor) {
        m_CSSProcessor->setDelegate(nullptr);
        m_CSSProcessor->stopProcessing();
    }
    // Children are detached before they are destroyed with the other members, so none reports to a
    // parent that is going away.
    for (auto &child : m_frameBuilders)
        child->setDelegate(nullptr);
    dropDeferredFrame();
}

void KRHTMLDOMBuilder::startDOMBuilding()
{
    m_HTMLInfo = std::make_shared<KRHTMLInfo>();
    m_HTMLInfo->setRootFileName(m_documentFileName);
    m_HTMLInfo->setResourcesFolderName(m_resourcesFolderName);
    m_HTMLInfo->setCharset(QStringLiteral("utf-8"));
    if (!m_documentFolderPath.isEmpty())
        m_HTMLInfo->setFile(KRFile::fileWithPath(m_documentFolderPath));
    // With a shared iterator this moves the reports from the parent to this builder for the length
    // of the frame's walk.
    m_DOMIterator->setDelegate(this);
    m_documentBaseURL.clear();
    m_HTMLData.clear();
    m_processingError.reset();
    m_documentExtractionPending = true;
    m_documentSaved = false;
    m_rangesReplacementTable.clear();
    m_referencesTable.clear();
    m_frameSourcesRanges.clear();
    m_frameBuilders.clear();
    // Comes last, because reports may arrive during the call and they need the cleared tables.
    m_DOMIterator->iterate();
}

// Ends the walk and the downloads without telling the delegate. The iterator keeps its delegate if
// that is a child using the same iterator.
void KRHTMLDOMBuilder::stopDOMBuilding()
{
    if (m_DOMIterator) {
        m_DOMIterator->stop();
        if (m_DOMIterator->delegate() == this)
            m_DOMIterator->setDelegate(nullptr);
    }
    if (m_resourcesDownloader) {
        m_resourcesDownloader->setDelegate(nullptr);
        m_resourcesDownloader->cancel();
        m_resourcesDownloader.reset();
    }
    dropDeferredFrame();
}

QString KRHTMLDOMBuilder::folderNameForTitle(const QString &title, const QDateTime &time)
{
    // Only a null title becomes "Untitled"; an empty one gives a name that is just the date
    // suffix. A title "A/B", line break, "C" becomes "AB_C": the break turns into an underscore
    // and the slash is dropped, since it would start a subfolder.
    QString name = title.isNull() ? QStringLiteral("Untitled") : title.trimmed();
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    name.replace(lineBreaks, QStringLiteral("_"));
    name.remove(QLatin1Char('/'));
    name.remove(QChar(0));
    const QString suffix = QLatin1Char('-') + time.toString(QStringLiteral("yyyy-MM-dd--HH:mm:ss"));
    // A file name has a length limit: shorten the title, never the date.
    while (!name.isEmpty() && (name + suffix).toUtf8().size() > MaximumFolderNameLength) {
        name.chop(1);
        // Cutting the low half of a surrogate pair would leave a lone high half, which is not
        // valid text, so both go.
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name + suffix;
}

QString KRHTMLDOMBuilder::fileNameComponentForFrameID(const QString &frameID)
{
    // Letters and digits outside ASCII become underscores as well: "menu/é-1" gives "menu__-1".
    // Different ids can end up the same, and startFrameBuilder tells them apart with a counter.
    QString result;
    for (const QChar c : frameID.left(64))
        result += c.isLetterOrNumber() && c.unicode() < 128 ? c : (c == u'-' ? c : QChar(u'_'));
    return result;
}

void KRHTMLDOMBuilder::setUpPageFolder(const QString &title)
{
    const QString name = folderNameForTitle(title, platform::Scheduler::current().now().toLocalTime());
    const QString path = QDir(platform::StandardPaths::temporaryDirectory())
                             .filePath(processName() + QStringLiteral("/SavedHTML/") + name);
    if (!QDir().mkpath(path)) {
        // The folder path stays empty after a failure. The walk still runs, but
        // resourcesDownloader then returns null and nothing is fetched, and save ends the capture
        // with the error kept here.
        reportError(posixError(QStringLiteral("The page folder %1 cannot be created").arg(path)));
        return;
    }
    m_documentFolderPath = path;
    m_HTMLInfo->setFile(KRFile::fileWithPath(path));
}

void KRHTMLDOMBuilder::reportError(const platform::ErrorPtr &error)
{
    // A later error replaces an earlier one. Reporting does not stop the capture.
    m_processingError = error;
    if (m_delegate)
        m_delegate->DOMBuilderDidReportError(this, error);
}

KRRange KRHTMLDOMBuilder::appendReturningRange(const QString &text)
{
    // Positions count UTF-16 units of m_HTMLData. They hold until save because the walk only
    // appends, so earlier text never moves.
    const KRRange range = KRRange::rangeWithLocation(quint64(m_HTMLData.size()), quint64(text.size()));
    m_HTMLData += text;
    return range;
}

QString KRHTMLDOMBuilder::relativePathForFileName(const QString &fileName) const
{
    return m_resourcesFolderName.isEmpty() ? fileName : m_resourcesFolderName + QLatin1Char('/') + fileName;
}

KRWebResourcesDownloader *KRHTMLDOMBuilder::resourcesDownloader()
{
    // Created on first need, since the folder may be unknown until the document starts. The file
    // URL setting is copied at that moment, so it has to be settled before the first reference is
    // recorded.
    if (!m_resourcesDownloader && !m_documentFolderPath.isEmpty()) {
        const QString storage = m_resourcesFolderName.isEmpty()
            ? m_documentFolderPath
            : QDir(m_documentFolderPath).filePath(m_resourcesFolderName);
        QString prefix = QFileInfo(m_documentFileName).completeBaseName();
        if (prefix.isEmpty())
            prefix = QStringLiteral("index");
        m_resourcesDownloader = KRWebResourcesDownloader::create(storage, prefix, m_requestHeader);
        if (m_resourcesDownloader) {
            m_resourcesDownloader->setAllowsFileURLs(m_allowsFileURLs);
            m_resourcesDownloader->setDelegate(this);
        }
    }
    return m_resourcesDownloader.get();
}

void KRHTMLDOMBuilder::recordReference(const KRRange &range, const QString &address)
{
    // Ranges that are missing, empty or outside the text cannot be replaced, so they are dropped
    // before any download.
    if (range.location == KRRange::NotFound || range.length == 0 || range.location + range.length > quint64(m_HTMLData.size()))
        return;
    // A null address means the text in the range is the address, still in its written form, so
    // entities are decoded first. Callers that know the plain value pass it and avoid reading back
    // the escaped copy.
    const QString text = address.isNull() ? decodeEntities(m_HTMLData.mid(qsizetype(range.location), qsizetype(range.length)))
                                          : address;
    const QUrl reference(text.trimmed());
    if (!reference.isValid() || text.trimmed().isEmpty())
        return;
    // Relative references need a valid base; without one they stay relative, are skipped, and keep
    // their text in the saved page.
    const QUrl URL = m_documentBaseURL.isValid() ? m_documentBaseURL.resolved(reference) : reference;
    if (!URL.isValid() || URL.isRelative())
        return;
    const auto cached = m_resourceDownloaderCache.constFind(URL);
    // An address met before is not requested again. A null cache entry marks an earlier failure,
    // and the reference then keeps its original text.
    if (cached != m_resourceDownloaderCache.constEnd()) {
        if (!cached->isNull())
            m_rangesReplacementTable.insert(qMakePair(range.location, range.length), *cached);
        return;
    }
    KRWebResourcesDownloader *downloader = resourcesDownloader();
    if (!downloader)
        return;
    // An image used three times gives one request and three ranges. The range is stored before the
    // request goes out, so a result that comes at once still finds it.
    const bool isNew = !m_referencesTable.contains(URL);
    m_referencesTable[URL].append(range);
    if (isNew)
        downloader->scheduleRequestWithURL(URL);
}

void KRHTMLDOMBuilder::recordStyleReferences(const KRRange &range)
{
    // The range has to be one of m_HTMLData, since the addresses found in it are recorded as
    // positions in the same string.
    for (const KRRange &reference : KRHTMLStringExtension::referenceURLRangesInStyle(m_HTMLData, range))
        recordReference(reference);
}

void KRHTMLDOMBuilder::appendAttributes(const QString &tag, const QString &attributes)
{
    const bool isFrame = tag == QLatin1String("frame") || tag == QLatin1String("iframe");
    // The one attribute that holds a downloadable address for these tags. Frames are handled
    // apart, because their source becomes a document of its own, not a download.
    const QString sourceAttribute = tag == QLatin1String("img") || tag == QLatin1String("input")
        ? QStringLiteral("src")
        : (tag == QLatin1String("body") ? QStringLiteral("background") : QString());
    QString frameID;
    std::optional<KRRange> frameSource;
    if (!attributes.isEmpty()) {
        // The attributes come as one string: pieces divided by AttributeSeparator, each a name and
        // value divided by EqualsSeparator. A piece without a value is written with an empty one.
        for (const QString &piece : attributes.split(KRHTMLDOMIterator::AttributeSeparator)) {
            const QStringList parts = piece.split(KRHTMLDOMIterator::EqualsSeparator);
            const QString &name = parts.first();
            if (name.isEmpty() || !isAttributeName(name))
                continue;
            // Values come escaped once; they are decoded once and escaped once for writing.
            const QString value = decodeEntities(parts.value(1));
            const QString lowerName = name.toLower();
            // An empty source is left out because save may insert a whole src attribute for this
            // frame. HTML keeps the first of two equal attributes, so an empty one written here
            // would win.
            if (isFrame && lowerName == QLatin1String("src") && value.isEmpty())
                continue;
            append(QLatin1Char(' ') + name + QStringLiteral("=\""));
            const KRRange range = appendReturningRange(escapeAttributeValue(value));
            append(QStringLiteral("\""));
            if (isFrame) {
                if (lowerName == QLatin1String("id"))
                    frameID = value;
                else if (lowerName == QLatin1String("src") && countsAsAddress(value))
                    frameSource = range;
            } else if (!sourceAttribute.isEmpty() && lowerName == sourceAttribute && countsAsAddress(value)) {
                recordReference(range, value);
            }
        }
    }
    // Frames are entered by id, so one without an id is not captured and keeps its own source.
    // With no address to replace, the range is empty and marks the end of the attributes, where
    // save inserts a src.
    if (isFrame && !frameID.isEmpty()) {
        const KRRange range = frameSource.value_or(KRRange::rangeWithLocation(quint64(m_HTMLData.size()), 0));
        m_frameSourcesRanges.append(Frame { frameID, range });
    }
}

void KRHTMLDOMBuilder::appendStyle(const QString &styles)
{
    if (styles.isEmpty())
        return;
    append(QStringLiteral(" style=\""));
    // The range is taken after escaping, so the addresses found in it match the text as written.
    const KRRange range = appendReturningRange(escapeStyle(styles));
    append(QStringLiteral("\""));
    recordStyleReferences(range);
}

// Walk reports.

void KRHTMLDOMBuilder::DOMIteratorDidStartDocument(
    KRHTMLDOMIterator *, const QString &title, const QString &type, const QUrl &URL, const QUrl &baseURL)
{
    m_documentBaseURL = baseURL;
    // Local files are allowed only for a local page, and only if the flag is set. A parent hands
    // its own result to its frames as that flag, so a local frame inside a remote page gains no
    // access to files.
    m_allowsFileURLs = m_fileURLsPermitted && (URL.isValid() ? URL.isLocalFile() : baseURL.isLocalFile());
    m_HTMLData = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
    if (!type.isEmpty())
        append(QStringLiteral("<!DOCTYPE %1>").arg(type));
    append(QStringLiteral("<html>\n"));
    m_HTMLInfo->setTitle(title);
    m_HTMLInfo->setOriginalURL(baseURL);
    // A frame's builder already has its folder from the parent.
    if (m_documentFolderPath.isEmpty())
        setUpPageFolder(title);
}

void KRHTMLDOMBuilder::DOMIteratorDidObtainHTMLHead(KRHTMLDOMIterator *, const QString &head)
{
    // The head element stays open here, since the style sheets reported next belong inside it; the
    // end of the style walk closes it.
    append(QStringLiteral("<head>\n%1\n").arg(head));
}

void KRHTMLDOMBuilder::DOMIteratorDidFinishStylesIteration(KRHTMLDOMIterator *)
{
    append(QStringLiteral("</head>\n"));
}

void KRHTMLDOMBuilder::DOMIteratorDidBeginStylesheetWithMedia(
    KRHTMLDOMIterator *, const QString &media, const QString &href, bool canProcess)
{
    m_styleSheetWritten = false;
    m_linkedCSS = false;
    const QString decodedHref = decodeEntities(href);
    // A sheet whose rules the walk can read is copied inline, rule by rule. Otherwise it is linked
    // by its address, downloaded like other resources, and also queued so that its own references
    // are rewritten once it is on disk.
    if (canProcess) {
        append(QStringLiteral("<style type=\"text/css\""));
        if (!media.isEmpty())
            append(QStringLiteral(" media=\"%1\"").arg(escapeAttributeValue(decodeEntities(media))));
        append(QStringLiteral(">\n"));
        m_styleSheetWritten = true;
    } else if (!decodedHref.isEmpty()) {
        append(QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\""));
        const KRRange range = appendReturningRange(escapeAttributeValue(decodedHref));
        append(QStringLiteral("\">\n"));
        m_linkedCSS = true;
        recordReference(range, decodedHref);
        const QUrl URL = m_documentBaseURL.isValid() ? m_documentBaseURL.resolved(QUrl(decodedHref)) : QUrl(decodedHref);
        if (URL.isValid() && !URL.isRelative())
            m_CSSURLs.append(URL);
    }
}

void KRHTMLDOMBuilder::DOMIteratorDidEndStyleSheet(KRHTMLDOMIterator *)
{
    // A linked sheet has no end tag to write, so this depends on the start having opened a style
    // element.
    if (m_styleSheetWritten)
        append(QStringLiteral("</style>\n"));
    m_styleSheetWritten = false;
}

void KRHTMLDOMBuilder::DOMIteratorDidObtainStyleRule(KRHTMLDOMIterator *, const QString &rule)
{
    if (rule.isEmpty())
        return;
    // Entities are not read inside a style element, so the rule is written decoded, with only "</"
    // changed.
    const KRRange range = appendReturningRange(styleElementText(decodeEntities(rule)));
    append(QStringLiteral("\n"));
    recordStyleReferences(range);
}

void KRHTMLDOMBuilder::DOMIteratorDidBeginContainerElement(
    KRHTMLDOMIterator *, const QString &tag, const QString &attributes, const QString &styles)
{
    // A bad name drops only the tags, not the children. The end report applies the same test, so
    // start and end stay paired.
    if (!isTagName(tag))
        return;
    const QString lowerTag = tag.toLower();
    append(QLatin1Char('<') + lowerTag);
    appendAttributes(lowerTag, attributes);
    appendStyle(styles);
    append(QStringLiteral(">\n"));
}

void KRHTMLDOMBuilder::DOMIteratorDidEndContainerElement(KRHTMLDOMIterator *, const QString &tag)
{
    if (isTagName(tag))
        append(QStringLiteral("</%1>\n").arg(tag.toLower()));
}

void KRHTMLDOMBuilder::DOMIteratorDidObtainSingleElement(
    KRHTMLDOMIterator *, const QString &tag, const QString &attributes, const QString &styles, const QString &text)
{
    // Text arrives escaped once. "a &amp; b" is decoded to "a & b" and written as "a &amp; b", so
    // it is not escaped twice.
    if (tag.isEmpty() || tag == QLatin1String("#text")) {
        if (!text.isEmpty())
            append(escapeText(decodeEntities(text)));
        return;
    }
    if (!isTagName(tag))
        return;
    const QString lowerTag = tag.toLower();
    append(QLatin1Char('<') + lowerTag);
    appendAttributes(lowerTag, attributes);
    appendStyle(styles);
    append(QStringLiteral(">"));
    // An end tag of a void element would make a second element (</br> is read as <br>).
    if (isVoidElement(lowerTag))
        return;
    if (!text.isEmpty()) {
        // Style content is raw text in HTML, where an escaped character would become part of the
        // CSS; other content is escaped.
        if (lowerTag == QLatin1String("style")) {
            const KRRange range = appendReturningRange(styleElementText(decodeEntities(text)));
            recordStyleReferences(range);
        } else {
            append(escapeText(decodeEntities(text)));
        }
    }
    append(QStringLiteral("</%1>").arg(lowerTag));
}

void KRHTMLDOMBuilder::DOMIteratorDidReportError(KRHTMLDOMIterator *, const platform::ErrorPtr &error)
{
    reportError(error);
}

void KRHTMLDOMBuilder::DOMIteratorDidFinishDocument(KRHTMLDOMIterator *)
{
    append(QStringLiteral("</html>"));
    // The resources folder is made only if something may go into it, so a plain page is saved
    // without an empty folder.
    if (!m_resourcesFolderName.isEmpty() && !m_documentFolderPath.isEmpty()
        && (!m_frameSourcesRanges.isEmpty() || !m_referencesTable.isEmpty()))
        QDir().mkpath(QDir(m_documentFolderPath).filePath(m_resourcesFolderName));
    // Also covers a page without frames, because the first thing it does is check for the end.
    takeNextFrame();
}

// Downloads.

void KRHTMLDOMBuilder::resourcesDownloaderDidLoadResourceWithURL(
    KRWebResourcesDownloader *, const QUrl &URL, const QVariantMap &info, const QString &path)
{
    // Taking the entry out also marks the address as finished, which checkEnd and the style sheet
    // queue rely on.
    const QList<KRRange> ranges = m_referencesTable.take(URL);
    if (path.isEmpty())
        return;
    const QString relativePath = relativePathForFileName(QFileInfo(path).fileName());
    m_resourceDownloaderCache.insert(URL, relativePath);
    for (const KRRange &range : ranges)
        m_rangesReplacementTable.insert(qMakePair(range.location, range.length), relativePath);
    auto resource = KRResourceInfo::create(URL, relativePath, info.value(QStringLiteral("type")).toString());
    if (resource) {
        resource->setCharset(info.value(QStringLiteral("charset")).toString());
        m_HTMLInfo->resourceMap()->addResourceInfo(resource);
    }
}

void KRHTMLDOMBuilder::resourcesDownloaderDidFailLoadResourceWithURL(KRWebResourcesDownloader *, const QUrl &URL)
{
    // The null string records the failure, so a later use of the address is not requested again.
    // The ranges already known are dropped, and the page keeps the original address there.
    m_resourceDownloaderCache.insert(URL, QString());
    m_referencesTable.remove(URL);
}

void KRHTMLDOMBuilder::resourcesDownloaderDidFinishLoading(KRWebResourcesDownloader *)
{
    processNextStyleSheet();
}

// Style sheets: the last one first, each after the one before.
void KRHTMLDOMBuilder::processNextStyleSheet()
{
    if (!m_CSSProcessor) {
        m_CSSProcessor = std::make_unique<KRCSSProcessor>(m_requestHeader);
        m_CSSProcessor->setDelegate(this);
    }
    if (m_CSSProcessor->isProcessing())
        return;
    // A missing path means either a failure or a pending download. An address still in
    // m_referencesTable is pending, and the end of loading calls this again; a failed one leaves
    // the queue. Duplicates go together, so a sheet linked twice is rewritten once.
    while (!m_CSSURLs.isEmpty()) {
        const QUrl URL = m_CSSURLs.last();
        const QString relativePath = m_resourceDownloaderCache.value(URL);
        if (relativePath.isEmpty()) {
            if (m_referencesTable.contains(URL))
                return; // still downloading
            m_CSSURLs.removeAll(URL);
            continue;
        }
        QString path = m_documentFolderPath;
        for (const QString &component : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            path = QDir(path).filePath(component);
        m_CSSProcessor->processCSSFile(path, URL);
        return;
    }
    // While frames are still being walked, the frame path will call checkEnd itself.
    if (!m_documentExtractionPending)
        checkEnd();
}

void KRHTMLDOMBuilder::CSSProcessorDidFinish(KRCSSProcessor *processor)
{
    // The address must be read now, because the processor clears it as soon as this callback
    // returns.
    m_CSSURLs.removeAll(processor->CSSURL());
    const std::weak_ptr<bool> alive = m_alive;
    // The rewriter resets itself once this returns.
    platform::RunLoop::main()->perform([this, alive] {
        if (!alive.expired())
            processNextStyleSheet();
    });
}

void KRHTMLDOMBuilder::CSSProcessorDidFailWithError(KRCSSProcessor *processor, const platform::ErrorPtr &)
{
    // A sheet that could not be rewritten does not fail the page; it leaves the queue and the next
    // one follows.
    CSSProcessorDidFinish(processor);
}

// Frames.

void KRHTMLDOMBuilder::takeNextFrame()
{
    // checkEnd has to come first: it returns true also when its callback destroyed this builder,
    // and the short circuit then touches no member. The m_currentFrame test keeps frames one at a
    // time.
    if (checkEnd() || !m_documentExtractionPending || m_currentFrame || m_frameSourcesRanges.isEmpty())
        return;
    const Frame frame = m_frameSourcesRanges.first();
    m_currentFrame = frame;
    const std::weak_ptr<bool> alive = m_alive;
    // The answer may come after the builder is gone, so the frame is captured by value and the
    // weak pointer is tested before any member is used.
    m_DOMIterator->setDocumentForFrame(frame.ID, [this, alive, frame](bool switched) {
        if (alive.expired())
            return;
        if (switched) {
            startFrameBuilder(frame, m_DOMIterator, true);
            return;
        }
        // A frame the walk cannot enter is loaded on its own from its source.
        const QString source = decodeEntities(m_HTMLData.mid(qsizetype(frame.range.location), qsizetype(frame.range.length)));
        const QUrl URL = source.isEmpty() ? QUrl() : m_documentBaseURL.resolved(QUrl(source));
        const bool allowed = URL.isValid()
            && (URL.scheme() == QLatin1String("http") || URL.scheme() == QLatin1String("https")
                || (URL.isLocalFile() && m_allowsFileURLs));
        // A frame with no usable source is given up: it leaves the list, its text stays as
        // written, and the next frame gets its turn.
        if (!allowed || !platform::WebView::isAvailable()) {
            m_frameSourcesRanges.removeFirst();
            m_currentFrame.reset();
            takeNextFrame();
            return;
        }
        // Kept until the page has loaded, because the child builder can start only in
        // webViewDidFinishLoad.
        m_deferredFrameInfo = frame;
        m_frameWebView = std::make_unique<platform::WebView>();
        m_frameWebView->setDelegate(this);
        m_frameWebView->loadRequest(URL);
    });
}

void KRHTMLDOMBuilder::startFrameBuilder(
    const Frame &frame, const std::shared_ptr<KRHTMLDOMIterator> &iterator, bool switched)
{
    const QString folder = m_resourcesFolderName.isEmpty() || m_documentFolderPath.isEmpty()
        ? m_documentFolderPath
        : QDir(m_documentFolderPath).filePath(m_resourcesFolderName);
    QString fileName;
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        const QString stem = QStringLiteral("Frame_%1_").arg(fileNameComponentForFrameID(frame.ID));
        // NewOnly makes the open fail if the file exists, so id "menu" gets Frame_menu_1.html,
        // then Frame_menu_2.html. A failure without such a file means the folder cannot be
        // written, and further numbers would not help.
        for (quint64 k = 1; k < 100000; ++k) {
            const QString candidate = stem + QString::number(k) + QStringLiteral(".html");
            QFile file(QDir(folder).filePath(candidate));
            // Taken now, so that a second frame of the same id cannot pick it before this one saves.
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                fileName = candidate;
                break;
            }
            if (!file.exists())
                break;
        }
    }
    if (fileName.isEmpty()) {
        // The iterator already stands in the frame's document and has to go back before the next
        // frame is looked up from the parent.
        if (switched)
            m_DOMIterator->resetDocumentToParent();
        m_frameSourcesRanges.removeFirst();
        m_currentFrame.reset();
        takeNextFrame();
        return;
    }
    QVariantMap info { { FrameIDKey, frame.ID },
        { FrameRangeKey, QVariant::fromValue(QPair<quint64, quint64>(frame.range.location, frame.range.length)) } };
    auto child = std::make_unique<KRHTMLDOMBuilder>(iterator, folder, fileName, info, m_requestHeader);
    child->m_fileURLsPermitted = m_allowsFileURLs;
    child->setDelegate(this);
    // The walk may finish inside startDOMBuilding, so the child must be in the lists before it
    // starts. The raw pointer stays valid even then, because finished children are moved to
    // another list and released later.
    KRHTMLDOMBuilder *raw = child.get();
    m_frameBuilders.push_back(std::move(child));
    if (switched)
        m_switchedFrameBuilders.append(raw);
    raw->startDOMBuilding();
}

void KRHTMLDOMBuilder::dropDeferredFrame()
{
    m_deferredFrameInfo.reset();
    if (m_frameWebView) {
        m_frameWebView->setDelegate(nullptr);
        m_frameWebView->stopLoading();
        // It may be answering a script of its own right now.
        m_frameWebView.release()->deleteLater();
    }
}

void KRHTMLDOMBuilder::webViewDidFinishLoad(platform::WebView *view)
{
    // Ignores reports from a view that has been dropped or replaced.
    if (!m_deferredFrameInfo || view != m_frameWebView.get())
        return;
    startFrameBuilder(*m_deferredFrameInfo, std::make_shared<KRHTMLDOMIterator>(view), false);
}

void KRHTMLDOMBuilder::webViewDidFailLoadWithError(platform::WebView *view, const platform::ErrorPtr &)
{
    if (!m_deferredFrameInfo || view != m_frameWebView.get())
        return;
    // The frame that failed is still first in the list, since frames leave it only when they are
    // done; it keeps its original source.
    dropDeferredFrame();
    if (!m_frameSourcesRanges.isEmpty())
        m_frameSourcesRanges.removeFirst();
    m_currentFrame.reset();
    takeNextFrame();
}

void KRHTMLDOMBuilder::DOMBuilderDidFinishDOMProcessing(KRHTMLDOMBuilder *child, const platform::ErrorPtr &)
{
    // The child's walk is over, but its downloads may still run. That is enough to release the
    // frame's web view, or to give the iterator back, and go on to the next frame. The child stays
    // in m_frameBuilders, which keeps this page from being saved too early.
    const QString ID = child->documentInfo().value(FrameIDKey).toString();
    if (m_deferredFrameInfo && m_deferredFrameInfo->ID == ID)
        dropDeferredFrame();
    if (!m_frameSourcesRanges.isEmpty())
        m_frameSourcesRanges.removeFirst();
    if (m_switchedFrameBuilders.removeAll(child) > 0)
        m_DOMIterator->resetDocumentToParent();
    m_currentFrame.reset();
    takeNextFrame();
}

void KRHTMLDOMBuilder::DOMBuilderDidFinishDocument(KRHTMLDOMBuilder *child, const QString &, const platform::ErrorPtr &error)
{
    // After an error the frame keeps its own address, so the page does not point to a file that
    // may be incomplete.
    if (!error) {
        const auto range = child->documentInfo().value(FrameRangeKey).value<QPair<quint64, quint64>>();
        m_rangesReplacementTable.insert(range, relativePathForFileName(child->documentFileName()));
    }
    m_switchedFrameBuilders.removeAll(child);
    const auto it = std::find_if(
        m_frameBuilders.begin(), m_frameBuilders.end(), [child](const auto &builder) { return builder.get() == child; });
    if (it != m_frameBuilders.end()) {
        // The child is still inside its own call: release it later.
        (*it)->setDelegate(nullptr);
        m_finishedFrameBuilders.push_back(std::move(*it));
        m_frameBuilders.erase(it);
        const std::weak_ptr<bool> alive = m_alive;
        platform::RunLoop::main()->perform([this, alive] {
            if (!alive.expired())
                m_finishedFrameBuilders.clear();
        });
    }
    // The next frame was already taken when the child's walk ended, so only the end needs checking
    // here.
    checkEnd();
}

void KRHTMLDOMBuilder::DOMBuilderDidReportError(KRHTMLDOMBuilder *, const platform::ErrorPtr &error)
{
    reportError(error);
}

// The end.

bool KRHTMLDOMBuilder::checkEnd()
{
    // The order matters. Frames must be done first, then the end of the walk is reported once, so
    // that a parent can move on while downloads continue, and only then are downloads and style
    // sheets waited for. False means that a later callback has to call this again.
    if (!m_frameBuilders.empty() || !m_frameSourcesRanges.isEmpty())
        return false;
    if (m_documentExtractionPending) {
        m_documentExtractionPending = false;
        const std::weak_ptr<bool> alive = m_alive;
        if (m_delegate)
            m_delegate->DOMBuilderDidFinishDOMProcessing(this, nullptr);
        if (alive.expired())
            return true;
    }
    if (!m_referencesTable.isEmpty() || !m_CSSURLs.isEmpty())
        return false;
    if (m_CSSProcessor && m_CSSProcessor->isProcessing())
        return false;
    save();
    return true;
}

void KRHTMLDOMBuilder::save()
{
    // checkEnd can succeed more than once, but the file is written and reported a single time.
    if (m_documentSaved)
        return;
    m_documentSaved = true;
    if (m_documentFolderPath.isEmpty()) {
        // Nothing can be written; the capture still ends, with the reason.
        platform::ErrorPtr error = m_processingError ? m_processingError : posixError(QStringLiteral("No page folder"));
        m_processingError = error;
        if (m_delegate)
            m_delegate->DOMBuilderDidFinishDocument(this, QString(), error);
        return;
    }

    // Replacements must come in ascending location, since shift sums up the growth so far. With
    // ranges (100, 10) and (200, 20) and paths of 25 characters, the first is replaced at 100 and
    // shift becomes 15; the second is then found at 215 and shift becomes 20.
    QString text = m_HTMLData;
    qint64 shift = 0;
    QList<QPair<std::shared_ptr<KRResourceInfo>, KRRange>> recorded;
    for (auto it = m_rangesReplacementTable.constBegin(); it != m_rangesReplacementTable.constEnd(); ++it) {
        const quint64 location = it.key().first;
        const quint64 length = it.key().second;
        const QString &path = it.value();
        qint64 position = qint64(location) + shift;
        if (position < 0 || position + qint64(length) > text.size())
            continue;
        QString inserted = path;
        if (length > 0) {
            text.replace(position, qsizetype(length), path);
        } else {
            // An empty range belongs to a frame written without a source, so the whole attribute
            // goes in. The text before the path is 6 characters long; a range at 300 therefore
            // records its path at 306.
            inserted = QStringLiteral(" src=\"%1\"").arg(path);
            text.insert(position, inserted);
            position += 6;
        }
        shift += qint64(inserted.size()) - qint64(length);
        // Only downloaded resources are looked up here, by the relative path they were registered
        // with. Later replacements lie further on, so a recorded position does not move until the
        // base tags are cut.
        if (const auto resource = m_HTMLInfo->resourceMap()->resourceForLocalPath(path))
            recorded.append(qMakePair(resource, KRRange::rangeWithLocation(quint64(position), quint64(path.size()))));
    }

    // Base elements would send the saved copy's references back to the site.
    QList<QPair<qsizetype, qsizetype>> removed;
    if (const auto pattern = Additions::HTMLTagRegularExpresion(QStringLiteral("base"))) {
        QString stripped;
        qsizetype last = 0;
        auto matches = pattern->globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            stripped += QStringView(text).mid(last, match.capturedStart() - last);
            // Starts refer to the text before any cut, the same coordinates as the recorded
            // ranges, so the two can be compared below.
            removed.append(qMakePair(match.capturedStart(), match.capturedLength()));
            last = match.capturedEnd();
        }
        if (!removed.isEmpty()) {
            stripped += QStringView(text).mid(last);
            text = stripped;
        }
    }
    // Each range moves back by the length of the tags cut before it: with a base tag of 30
    // characters at 50, a path at 200 ends up at 170. The results count characters of the text,
    // not bytes of the file.
    for (auto &[resource, range] : recorded) {
        quint64 before = 0;
        for (const auto &[start, length] : removed) {
            if (quint64(start) < range.location)
                before += quint64(length);
        }
        range.location -= before;
        resource->addRange(range);
    }

    platform::ErrorPtr error;
    const QString path = QDir(m_documentFolderPath).filePath(m_documentFileName);
    QFile file(path);
    const QByteArray data = text.toUtf8();
    // Truncate matters for frames, whose empty file was created to reserve the name. A short write
    // counts as a failure like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        error = platform::makeError(QStringLiteral("NSCocoaErrorDomain"), 512, file.errorString());
        m_processingError = error;
    }
    // Closed before the report, so the delegate finds the data flushed to the file.
    file.close();
    // Stays the last statement, because the delegate may let go of this builder in the call.
    if (m_delegate)
        m_delegate->DOMBuilderDidFinishDocument(this, path, error);
}
