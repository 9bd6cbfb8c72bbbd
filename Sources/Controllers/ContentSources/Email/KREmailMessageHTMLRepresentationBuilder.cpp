/*
 * Gathers a message's body parts into one HTML page in a new folder, with the files the page
 * refers to beside it. generateRepresentation() makes the folder and an empty root file, onStart()
 * clears the page string, the process methods append to it, and onFinish() writes it to the root
 * file. That string is the shared state: the ranges stored with resources are offsets into it, so
 * once a range is recorded, text may only be added at the end.
 */
#include "KREmailMessageHTMLRepresentationBuilder.h"

#include "KREmailMessageBase.h"
#include "KREmailMessageScanner.h"

#include "documents/Types/KRUTI.h"
#include "foundation/FileManagerExtension.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/MIMETypeStringExtension.h"
#include "foundation/RegularExpressionAdditions.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

std::shared_ptr<KREmailMessageRepresentationBuilder> KREmailMessageHTMLRepresentationBuilder::builder()
{
    return std::make_shared<KREmailMessageFreshRepresentationBuilder<KREmailMessageHTMLRepresentationBuilder>>();
}

KREmailMessageHTMLRepresentation &KREmailMessageHTMLRepresentationBuilder::HTMLRepresentation() const
{
    // The cast is unchecked: it holds because generateRepresentation() makes this very type. The
    // result is dereferenced, so a representation must exist by the time this is called.
    return static_cast<KREmailMessageHTMLRepresentation &>(*representation());
}

KREmailMessageRepresentationBasePtr KREmailMessageHTMLRepresentationBuilder::generateRepresentation()
{
    const QString temporary = platform::StandardPaths::temporaryDirectory();
    // An empty path would make QDir mean the current directory, and the message's folder would
    // land there.
    if (temporary.isEmpty())
        return nullptr;
    const QString folder = QDir(temporary).filePath(newRepresentationName());
    auto representation = std::make_shared<KREmailMessageHTMLRepresentation>(KRAutoremovableFile::fileWithPath(folder));
    const std::shared_ptr<KRHTMLInfo> &info = representation->HTMLInfo();
    info->setRootFileName(QStringLiteral("index.html"));
    info->setResourcesFolderName(QStringLiteral("resources"));
    info->setCharset(QStringLiteral("utf-8"));
    info->setTitle(emailMessage()->subject());
    info->setFile(representation->file());
    // mkdir() makes a single level, so the temporary directory has to exist already, and this
    // folder has to come before the root file and the resources folder inside it.
    QDir().mkdir(folder);
    writeUTF8(info->rootFilePath(), QString());
    QDir().mkdir(info->resourcesFolderPath());
    return representation;
}

void KREmailMessageHTMLRepresentationBuilder::onStart()
{
    // Offsets count from the start of the string, so text left from an earlier message would shift
    // each range.
    m_representationString.clear();
}

void KREmailMessageHTMLRepresentationBuilder::onFinish()
{
    writeUTF8(HTMLRepresentation().HTMLInfo()->rootFilePath(), m_representationString);
    m_representationString.clear();
}

void KREmailMessageHTMLRepresentationBuilder::processSinglePart(const KREmailMessageBodyPartBasePtr &part)
{
    // The order decides: an inline image is shown even if it also counts as an attachment, while
    // other attachments stay off the page. A part that fits no branch adds nothing.
    if (part->isImage() && part->isInline())
        processInlineImageBodyPart(part);
    else if (part->isAttachment())
        return;
    else if (isWebPagePart(part))
        processHTMLPart(part);
    else if (isTextPart(part))
        processPlainTextPart(part);
}

QString KREmailMessageHTMLRepresentationBuilder::plainTextPage(const QString &text)
{
    QString page = QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">");
    // A browser drops the white-space values it doesn't know and keeps the last one it does, so a
    // single rule serves them all. Without wrapping, a long line in a pre element would run past
    // the page's edge.
    page += QStringLiteral("<style>pre {\n"
                           "\twhite-space: pre-wrap;       /* css-3 */\n"
                           "\twhite-space: -moz-pre-wrap;  /* Mozilla */\n"
                           "\twhite-space: -pre-wrap;      /* Opera 4-6 */\n"
                           "\twhite-space: -o-pre-wrap;    /* Opera 7 */\n"
                           "\tword-wrap: break-word;       /* Internet Explorer 5.5+ */\n"
                           "}</style>");
    page += QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>"
                           "<title></title></head>");
    page += QStringLiteral("<body><pre style=\"font-family: Arial, Helvetica, sans-serif\">");
    // Text, not markup: its angle brackets show as they are.
    page += text.toHtmlEscaped();
    page += QStringLiteral("</pre></body></html>");
    return page;
}

QString KREmailMessageHTMLRepresentationBuilder::preprocessHTMLString(const QString &input)
{
    // Null stays null, but an empty text that isn't null still gets its body and html elements.
    if (input.isNull())
        return {};
    QString text = input;
    // The search leaves out the closing bracket, so a body tag with attributes is found too. Body
    // is added before html, so that html ends up outermost: a bare "Hi" is first put into a body,
    // then both into html.
    if (!text.contains(QLatin1String("<body"), Qt::CaseInsensitive))
        text = QStringLiteral("<body>") + text + QStringLiteral("</body>");
    if (!text.contains(QLatin1String("<html"), Qt::CaseInsensitive))
        text = QStringLiteral("<html>") + text + QStringLiteral("</html>");
    // A base element would make the relative "resources/..." paths resolve against the sender's
    // address instead of the page's own folder.
    if (const auto base = Additions::HTMLTagRegularExpresion(QStringLiteral("base")))
        text.remove(*base);
    // The page is written as UTF-8 whatever charset the mail named. At the very start of the head
    // this element precedes one the mail brought along, and a parser goes by the first.
    const QString meta = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>");
    if (text.contains(QLatin1String("<head>"))) {
        text.replace(QRegularExpression(QStringLiteral("<head>"), QRegularExpression::CaseInsensitiveOption),
            QStringLiteral("<head>") + meta);
    } else {
        text.replace(QRegularExpression(QStringLiteral("<html>"), QRegularExpression::CaseInsensitiveOption),
            QStringLiteral("<html><head>") + meta + QStringLiteral("</head>"));
    }
    return text;
}

// Each part is appended as a complete document, so a message with several parts gives several html
// elements in a row, which a browser shows as one page.
void KREmailMessageHTMLRepresentationBuilder::processHTMLPart(const KREmailMessageBodyPartBasePtr &part)
{
    const QString text = part->textString();
    if (!text.isNull())
        m_representationString += preprocessHTMLString(text);
}

void KREmailMessageHTMLRepresentationBuilder::processPlainTextPart(const KREmailMessageBodyPartBasePtr &part)
{
    const QString text = part->textString();
    if (!text.isNull())
        m_representationString += plainTextPage(text);
}

QString KREmailMessageHTMLRepresentationBuilder::processResourcePart(const KREmailMessageBodyPartBasePtr &part)
{
    // Without a file on disk there is nothing to put beside the page; the null path tells the
    // callers to leave the part out.
    if (!part->file() || part->file()->path().isEmpty())
        return {};
    const std::shared_ptr<KRHTMLInfo> &info = HTMLRepresentation().HTMLInfo();
    // The part's type gives the extension first; failing that, the suffix of its file name does,
    // as "png" for "photo.png". Nothing else of that name is used for the resource.
    QString extension = part->UTI() ? part->UTI()->fileNameExtension() : QString();
    if (extension.isEmpty())
        extension = QFileInfo(part->fileName()).suffix();
    quint64 startIndex = 0;
    const QString path = MPExtension::uniquePathInFolder(
        info->resourcesFolderPath(), QStringLiteral("resource"), &startIndex, extension);
    // A symbolic link isn't kept, because it would point nowhere once the part's own file is gone.
    // The removal has to come before the copy, as QFile::copy() doesn't overwrite an existing
    // file.
    if (!QFile::link(part->file()->path(), path) || QFileInfo(path).isSymLink()) {
        // A hard link where the file system allows it; a copy otherwise.
        QFile::remove(path);
        QFile::copy(part->file()->path(), path);
    }
    // Relative and with a forward slash on every platform, because this path is written into the
    // page as an address.
    const QString localPath = info->resourcesFolderName() + QLatin1Char('/') + QFileInfo(path).fileName();
    QString contentID = part->contentID();
    // A part without a content ID gets a made-up one, so that it can still be entered in the
    // resource map under a "cid:" address.
    if (contentID.isEmpty())
        contentID = newRepresentationName();
    const QString type = part->UTI() ? part->UTI()->MIMEType() : part->contentType();
    if (auto resource = KRResourceInfo::create(QUrl(QStringLiteral("cid:") + contentID), localPath, type)) {
        resource->setCharset(part->contentCharset());
        info->resourceMap()->addResourceInfo(resource);
    }
    return localPath;
}

void KREmailMessageHTMLRepresentationBuilder::processInlineImageBodyPart(const KREmailMessageBodyPartBasePtr &part)
{
    const QString localPath = processResourcePart(part);
    if (localPath.isNull())
        return;
    m_representationString += QStringLiteral("<html><head></head><body><img src=\"%1\" type=\"%2\" "
                                             "style=\"max-width:100%\"/></body></html>")
                                  .arg(localPath.toHtmlEscaped(), part->contentType().toHtmlEscaped());
    // The range covers the path inside the page, counted in QString characters rather than in
    // bytes of the file. For an image that opens the page, 35 characters of markup come first, so
    // "resources/a.png" has location 35 and length 15.
    const qsizetype at = m_representationString.indexOf(localPath);
    if (auto resource = HTMLRepresentation().HTMLInfo()->resourceMap()->resourceForLocalPath(localPath);
        resource && at >= 0)
        resource->addRange(KRRange::rangeWithLocation(quint64(at), quint64(localPath.size())));
}

void KREmailMessageHTMLRepresentationBuilder::processRelatedMultipart(const KREmailMessageBodyPartBasePtr &related)
{
    const QList<KREmailMessageBodyPartBasePtr> children = related->emailBodyParts();
    // The type named in the header decides whether this part holds a page; when it is empty, the
    // first child's content type stands in.
    QString startType = related->headers() && related->headers()->contentTypeHeader()
        ? related->headers()->contentTypeHeader()->contentTypeType()
        : QString();
    if (startType.isEmpty() && !children.isEmpty())
        startType = children.first()->contentType();
    // Any other root type, such as plain text, leaves the page unchanged.
    if (MPMIMETypeStringExtension::documentTypeFromMIMEType(startType) != MPDocumentTypeWebPage
        && startType.compare(QLatin1String("multipart/alternative"), Qt::CaseInsensitive) != 0)
        return;
    QString html;
    QList<std::pair<QString, QString>> resources; // content ID, local path
    // All children are gone through before any reference is replaced, since an image usually
    // follows the HTML that shows it. HTML texts are joined in order; another child is stored only
    // if it has a content ID, as the page could not refer to it otherwise.
    for (const KREmailMessageBodyPartBasePtr &child : children) {
        if (child->multipartMode() == KREmailMessageBodyPartMultipartAlternative) {
            for (const auto &alternative : child->emailBodyParts()) {
                if (isWebPagePart(alternative))
                    html += alternative->textString();
            }
        } else if (isWebPagePart(child)) {
            html += child->textString();
        } else if (!child->contentID().isEmpty()) {
            const QString localPath = processResourcePart(child);
            if (!localPath.isNull())
                resources.append({ child->contentID(), localPath });
        }
    }
    if (html.isEmpty())
        return;
    // Taken before anything is appended: this is where the new block will begin, and it turns
    // offsets within the block into offsets within the whole page.
    const quint64 base = quint64(m_representationString.size());
    // The references are searched in the prepared text, not in the original, because the added
    // elements move everything after them.
    const QString prepared = preprocessHTMLString(html);

    // Every "cid:" reference, left to right; at one place the longest ID wins.
    struct Reference
    {
        qsizetype location;
        qsizetype length;
        QString localPath;
    };
    QList<Reference> references;
    for (const auto &[contentID, localPath] : resources) {
        const QString needle = QStringLiteral("cid:") + contentID;
        for (qsizetype at = prepared.indexOf(needle); at >= 0; at = prepared.indexOf(needle, at + needle.size()))
            references.append({ at, needle.size(), localPath });
    }
    // With the IDs "img1" and "img10", the text "cid:img10" matches both at one location. The
    // longer match, 9 characters, sorts first and is replaced; the shorter one then lies before
    // the copied position and is skipped.
    std::sort(references.begin(), references.end(), [](const Reference &a, const Reference &b) {
        return a.location != b.location ? a.location < b.location : a.length > b.length;
    });
    QString rewritten;
    qsizetype copied = 0;
    const std::shared_ptr<KRResourceMap> map = HTMLRepresentation().HTMLInfo()->resourceMap();
    for (const Reference &reference : references) {
        if (reference.location < copied)
            continue; // inside a reference already replaced
        rewritten += prepared.mid(copied, reference.location - copied);
        // The length of the rewritten text is where the path will stand, with the shifts of
        // earlier replacements already in it. With a base of 100 and the text "x cid:a y", the
        // path goes in at 102, and copying resumes at 7 of the prepared text.
        if (auto resource = map->resourceForLocalPath(reference.localPath))
            resource->addRange(
                KRRange::rangeWithLocation(base + quint64(rewritten.size()), quint64(reference.localPath.size())));
        rewritten += reference.localPath;
        copied = reference.location + reference.length;
    }
    // The rest after the last reference; with no references at all this is the whole text.
    rewritten += prepared.mid(copied);
    m_representationString += rewritten;
}

// Shows one child only: the first, in order, that brings HTML by one of the three ways below. A
// plain text is merely remembered meanwhile, so text followed by HTML shows just the HTML.
void KREmailMessageHTMLRepresentationBuilder::processAlternativeMultipart(const KREmailMessageBodyPartBasePtr &part)
{
    KREmailMessageBodyPartBasePtr textPart;
    for (const KREmailMessageBodyPartBasePtr &child : part->emailBodyParts()) {
        if (isWebPagePart(child) && !child->isAttachment()) {
            processHTMLPart(child);
            return;
        }
        const int mode = child->multipartMode();
        if (mode == KREmailMessageBodyPartMultipartRelated && child->headers() && child->headers()->contentTypeHeader()
            && MPMIMETypeStringExtension::documentTypeFromMIMEType(
                   child->headers()->contentTypeHeader()->contentTypeType())
                == MPDocumentTypeWebPage) {
            processRelatedMultipart(child);
            return;
        }
        // The container is scanned before it is chosen; one without HTML must not win over a plain
        // text sibling.
        if ((mode == KREmailMessageBodyPartMultipartMixed || mode == KREmailMessageBodyPartMultipartReport)
            && KREmailMessageContentScanner().scanMessageBodyPart(child).contains(QStringLiteral("text/html"))) {
            // Walked inside this page: what came before and comes after stays.
            walkNestedPart(child);
            return;
        }
        // A later text replaces an earlier one, so the last is shown if no HTML turns up.
        if (isTextPart(child) && !child->isAttachment())
            textPart = child;
    }
    if (textPart)
        processPlainTextPart(textPart);
}
