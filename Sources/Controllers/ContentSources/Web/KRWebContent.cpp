/*
 * Chooses the content class for a response and derives the file name its body is saved under.
 * Classes register into one mutex-guarded catalog, and the first one that accepts the MIME type
 * creates the content. If none accepts the type, the type of the address's extension is tried, and
 * KRWebDocumentContent takes the rest. The virtual methods here are defaults for classes that have
 * nothing to add.
 */
#include "KRWebContent.h"

#include "KRWebDocumentContent.h"

#include "foundation/MIMETypeStringExtension.h"

#include <QtCore/QFileInfo>

#include <mutex>

namespace {

struct WebContentCatalog
{
    std::mutex mutex;
    QList<KRWebContentClass> classes;
};

WebContentCatalog &webContentCatalog()
{
    // Built on first use, so classes can register during static initialization whatever order
    // their source files are initialized in.
    static WebContentCatalog catalog;
    return catalog;
}

// A name from a server may hold anything: only one plain path component is kept.
QString plainWebContentFileName(QString name)
{
    // "C:\docs\.note.pdf " becomes "note.pdf": the last component is kept, blanks are trimmed,
    // then leading dots go. A name of ".." ends up empty, and the caller has to supply one.
    name = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    name.remove(QChar(0));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

// Room for the temporary file's own prefix within the file system's 255 bytes of a name.
constexpr qsizetype WebContentMaximumFileNameBytes = 200;

// A long name is shortened before its extension, whole characters at a time.
QString boundedWebContentFileName(const QString &name)
{
    // Measured in UTF-8 bytes, not characters: 150 Cyrillic letters already take 300.
    if (name.toUtf8().size() <= WebContentMaximumFileNameBytes)
        return name;
    QString extension = QFileInfo(name).suffix();
    // A suffix longer than 16 characters is treated as part of the name and may be cut with it.
    if (extension.size() > 16)
        extension.clear();
    QString base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    const QString tail = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    // 250 ASCII letters with ".pdf" are cut to 196 letters, 200 bytes in all. A surrogate pair is
    // removed as a whole, since half of one is not valid text.
    while (!base.isEmpty() && (base + tail).toUtf8().size() > WebContentMaximumFileNameBytes)
        base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    return base + tail;
}

} // namespace

KRWebContent::~KRWebContent() = default;

void KRWebContent::registerWebContentClass(const KRWebContentClass &contentClass)
{
    if (contentClass.name.isEmpty() || !contentClass.acceptsMIMEType || !contentClass.create)
        return;
    auto &catalog = webContentCatalog();
    std::lock_guard lock(catalog.mutex);
    // The first registration of a name stays; a later one with the same name is ignored.
    for (const auto &known : std::as_const(catalog.classes)) {
        if (known.name == contentClass.name)
            return;
    }
    catalog.classes.append(contentClass);
}

// Returns a copy, so acceptsMIMEType runs after the lock is released and may itself use the
// catalog without a deadlock.
QList<KRWebContentClass> KRWebContent::webContentClassesCatalog()
{
    auto &catalog = webContentCatalog();
    std::lock_guard lock(catalog.mutex);
    return catalog.classes;
}

// The first match wins, so between classes that accept the same type the order of registration
// decides.
std::optional<KRWebContentClass> KRWebContent::contentsClassForMIMEType(const QString &MIMEType)
{
    for (const auto &contentClass : webContentClassesCatalog()) {
        if (contentClass.acceptsMIMEType(MIMEType))
            return contentClass;
    }
    return std::nullopt;
}

KRWebContentPtr KRWebContent::contentsForURLResponse(
    const platform::HTTPURLResponsePtr &response, const std::optional<platform::URLRequest> &request)
{
    if (!response)
        return nullptr;
    auto contentClass = contentsClassForMIMEType(response->MIMEType());
    if (!contentClass) {
        // A generic type ("application/octet-stream") says less than the address's extension.
        const QString byExtension = MPMIMETypeStringExtension::MIMETypeFromPathExtension(response->URL().path());
        // The same type was just refused, so a second search is made only for a different one.
        if (!byExtension.isEmpty() && byExtension != response->MIMEType())
            contentClass = contentsClassForMIMEType(byExtension);
    }
    if (contentClass)
        return contentClass->create(response, request);
    return std::make_shared<KRWebDocumentContent>(response, request);
}

bool KRWebContent::isURLValid(const QUrl &URL)
{
    const QString absolute = URL.toString(QUrl::FullyEncoded);
    return !URL.isEmpty() && !absolute.isEmpty() && absolute != QLatin1String("about:blank");
}

QString KRWebContent::suggestedFileNameForResponse(const platform::HTTPURLResponse &response)
{
    QString name = plainWebContentFileName(response.suggestedFilename());
    if (name.isEmpty())
        name = QStringLiteral("unknown");
    // The extension is added before the length is bounded, so that shortening takes characters
    // from the base and spares it.
    if (QFileInfo(name).suffix().isEmpty()) {
        const QString extension = MPMIMETypeStringExtension::pathExtensionFromMIMEType(response.MIMEType());
        if (!extension.isEmpty())
            name += QLatin1Char('.') + extension;
    }
    return boundedWebContentFileName(name);
}

void KRWebContent::appendData(const QByteArray &) { }

void KRWebContent::closeDataStream() { }

QUrl KRWebContent::URL() const
{
    const auto received = response();
    return received ? received->URL() : QUrl();
}

QString KRWebContent::suggestedFileName() const
{
    const auto received = response();
    return received ? suggestedFileNameForResponse(*received) : QString();
}
