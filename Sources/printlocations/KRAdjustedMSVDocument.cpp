/*
 * Presents a wrapped document under a title fit for the service and under a file path that ends in
 * that title. The title is worked out on the first request and cached, and the first request for
 * the URL uses it to name a hard link to the original file. If no link is needed or none can be
 * made, the original URL is returned instead. Siblings have to be set before the first title or
 * URL request, because uniqueness is checked only while the title is being made.
 */
#include "KRAdjustedMSVDocument.h"

#include "documents/Types/KRUTI.h"
#include "foundation/StringExtension.h"
#include "platform/FileManager.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>

namespace {

// The index of the full stop before the last path component's extension; -1 when none (a
// leading full stop starts a name, not an extension).
qsizetype adjustedExtensionDot(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // In "/a/b.pdf" the slash is at 2 and the full stop at 4, so 4 is returned. In "/a/.pdf" the
    // full stop at 3 is not beyond 2 + 1, so the result is -1. A path without a slash gives -1 for
    // it, and the same test then works from index 0.
    return dot > slash + 1 ? dot : -1;
}

QString adjustedPathExtension(const QString &path)
{
    const qsizetype dot = adjustedExtensionDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString adjustedDeletingPathExtension(const QString &path)
{
    const qsizetype dot = adjustedExtensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

// The first characters up to the limit, never splitting a surrogate pair.
QString adjustedLeft(const QString &text, qsizetype maxLength)
{
    // The limit can be negative: it is what remains after the extension, and a very long extension
    // leaves nothing.
    if (maxLength <= 0)
        return QString();
    if (text.size() <= maxLength)
        return text;
    qsizetype length = maxLength;
    // With a limit of 5 and a surrogate pair at indices 4 and 5, the cut would keep only the first
    // half, so the text ends after 4 units.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

} // namespace

KRAdjustedMSVDocument::KRAdjustedMSVDocument(std::shared_ptr<KRMSVDocument> originalMSVDocument, bool isEncoding)
    : m_originalMSVDocument(std::move(originalMSVDocument))
    , m_encoding(isEncoding)
{ }

KRAdjustedMSVDocument::~KRAdjustedMSVDocument()
{
    // Removes only the link and its folder; the original file keeps its own name and contents.
    resetDocumentLink();
}

QList<std::shared_ptr<KRAdjustedMSVDocument>> KRAdjustedMSVDocument::siblingMSVDocuments() const
{
    QList<std::shared_ptr<KRAdjustedMSVDocument>> siblings;
    for (const auto &weak : m_siblingMSVDocuments) {
        // Siblings that have already been destroyed are skipped.
        if (auto sibling = weak.lock())
            siblings.append(std::move(sibling));
    }
    return siblings;
}

void KRAdjustedMSVDocument::setSiblingMSVDocuments(const QList<std::shared_ptr<KRAdjustedMSVDocument>> &siblings)
{
    m_siblingMSVDocuments.clear();
    for (const auto &sibling : siblings) {
        // The wrapper must not be its own sibling: its provisional title would be found as taken
        // and it would be numbered against itself. Weak references keep wrappers that name each
        // other from staying alive for ever.
        if (sibling && sibling.get() != this)
            m_siblingMSVDocuments.append(sibling);
    }
}

QString KRAdjustedMSVDocument::adjustedTitle()
{
    if (m_adjustedTitle)
        return *m_adjustedTitle;
    const QString original = m_originalMSVDocument ? m_originalMSVDocument->title() : QString();
    if (original.isEmpty()) {
        // The empty result is cached too, so a title given to the wrapped document later is not
        // picked up.
        m_adjustedTitle = QString();
        return QString();
    }
    QString sanitised = original;
    // A slash would split the link's path into folders. The title a/b "c" becomes ab 'c'.
    sanitised.remove(QLatin1Char('/'));
    sanitised.replace(QLatin1Char('"'), QLatin1Char('\''));

    // The file's extension when it names the document's type, else the title's own.
    const QString fileExtension = adjustedPathExtension(m_originalMSVDocument->documentURL().path());
    QString extension = adjustedPathExtension(sanitised);
    // With a file x.pdf whose type matches its MIME type, the title "report.doc" ends up as
    // "report.pdf": the base loses its own extension below and takes the file's.
    if (!fileExtension.isEmpty()
        && KRUTIEqual(
            KRUTI::UTIWithFilenameExtension(fileExtension), KRUTI::UTIWithMIMEType(m_originalMSVDocument->MIMEType())))
        extension = fileExtension;

    QString base = adjustedDeletingPathExtension(sanitised);
    // Room for the full stop and the extension.
    const qsizetype maxBase = MaxTitleLength - extension.size() - 1;
    // For "pdf" the base may take 254 - 3 - 1 = 250 characters.
    base = m_encoding ? MPExtension::persentEncodedStringWithMaxLength(base, maxBase) : adjustedLeft(base, maxBase);

    // Stored at once: a sibling asked meanwhile sees this provisional title.
    m_adjustedTitle = base + QLatin1Char('.') + extension;
    // Asking a sibling makes it work out its own title, which asks back here; the stored
    // provisional title ends that recursion. If two documents are both "scan.pdf", the second sees
    // the first's provisional title and becomes "scan_1.pdf", and the first then keeps "scan.pdf".
    m_adjustedTitle = uniqueTitleForTitle(*m_adjustedTitle);
    return *m_adjustedTitle;
}

QString KRAdjustedMSVDocument::uniqueTitleForTitle(const QString &title)
{
    const auto siblings = siblingMSVDocuments();
    const auto taken = [&siblings](const QString &candidate) {
        return std::any_of(
            siblings.cbegin(), siblings.cend(), [&candidate](const std::shared_ptr<KRAdjustedMSVDocument> &sibling) {
                return sibling->title() == candidate;
            });
    };
    if (!taken(title))
        return title;
    const QString extension = adjustedPathExtension(title);
    const QString base = adjustedDeletingPathExtension(title);
    QString candidate;
    for (quint64 counter = 1;; ++counter) {
        candidate = QStringLiteral("%1_%2.%3").arg(base).arg(counter).arg(extension);
        if (!taken(candidate))
            return candidate;
    }
}

QUrl KRAdjustedMSVDocument::documentURL()
{
    if (!m_linkSetUp) {
        // Set before the attempt, so a failed link is not tried again on every request.
        m_linkSetUp = true;
        setupDocumentLinkURL();
    }
    if (!m_documentLinkURL.isEmpty())
        return m_documentLinkURL;
    return m_originalMSVDocument ? m_originalMSVDocument->documentURL() : QUrl();
}

void KRAdjustedMSVDocument::setupDocumentLinkURL()
{
    // Drops an earlier link first, so that calling this again leaves no folder behind. Each early
    // return below leaves the link URL empty, which makes documentURL() use the original.
    resetDocumentLink();
    if (!m_originalMSVDocument)
        return;
    const QUrl original = m_originalMSVDocument->documentURL();
    if (original.isEmpty() || !original.isLocalFile() || m_originalMSVDocument->title().isEmpty())
        return;
    const QString title = adjustedTitle();
    // A name that is no file name in a folder gets no link.
    if (title.isEmpty() || title == QLatin1String(".") || title == QLatin1String("..") || title.contains(QChar(0)))
        return;
    const QString fileName = original.toLocalFile().section(QLatin1Char('/'), -1);
    // No link is needed when the file already has the wanted name. With encoding on, the title is
    // encoded, so the file name is encoded for the comparison as well.
    if ((m_encoding ? MPExtension::persentEncodedString(fileName) : fileName) == title)
        return;

    // A new folder for each link lets the file carry the exact title without clashing with other
    // links of the same name.
    const QString folder
        = platform::StandardPaths::temporaryDirectory() + QLatin1Char('/') + MPExtension::generateUUID();
    if (!QDir().mkdir(folder))
        return;
    const QString link = folder + QLatin1Char('/') + title;
    if (!platform::FileManager::linkItemAtPath(original.toLocalFile(), link)) {
        // The folder is of no use without its link. The members are set only after success, so
        // they are either both filled or both empty.
        platform::FileManager::removeItemAtPath(folder);
        return;
    }
    m_documentLinkFolder = folder;
    m_documentLinkURL = QUrl::fromLocalFile(link);
}

void KRAdjustedMSVDocument::resetDocumentLink()
{
    if (!m_documentLinkFolder.isEmpty())
        platform::FileManager::removeItemAtPath(m_documentLinkFolder);
    m_documentLinkFolder.clear();
    m_documentLinkURL.clear();
}
