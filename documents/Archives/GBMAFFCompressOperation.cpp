/*
 * Builds one zip archive of saved pages, each in its own numbered folder beside an RDF description
 * of it. Pages are first collected as maps; main() then writes a temporary description for each,
 * enters it and the page's files in the base class's table, and has the base class write the
 * archive. The temporary files are removed after that, and the delegate is told on the main
 * thread. Pages have to be added before main() runs.
 */
#include "documents/Archives/GBMAFFCompressOperation.h"

#include "platform/DateFormatter.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <mutex>

namespace {

// Seconds from 1970 to 1 January 2001 UTC.
constexpr qint64 ReferenceDateSeconds = 978307200;

std::mutex &counterLock()
{
    static std::mutex lock;
    return lock;
}

// One counter for the process, so two archives written at once never share a page number.
qint64 nextPageNumber()
{
    static qint64 last = 0;
    std::lock_guard guard(counterLock());
    // Zero means not yet seeded, so this test has to stay under the lock. First used 100 seconds
    // after the reference date, the counter gives 101, then 102, whatever the clock does later.
    if (last == 0)
        last = QDateTime::currentSecsSinceEpoch() - ReferenceDateSeconds;
    return ++last;
}

// Takes the files directly inside the folder, not those of its subfolders. With prefix "101/", the
// file "/tmp/res/a.png" of "/tmp/res" becomes "101/res/a.png". The folder must come without a
// trailing slash, or fileName() is empty and the folder's name is lost.
void addFolderItems(GBMAFFCompressOperation &operation, const QString &folder, const QString &prefix)
{
    // An empty path would make QDir list the current directory, and its files would end up in the
    // archive.
    if (folder.isEmpty())
        return;
    const QString folderName = QFileInfo(folder).fileName();
    const QDir dir(folder);
    for (const QString &item : dir.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        operation.addFilePath(dir.filePath(item), prefix + folderName + QLatin1Char('/') + item);
}

} // namespace

GBMAFFCompressOperation::GBMAFFCompressOperation(const QString &name, const QString &path)
    : GBZipCompressOperation(path + QLatin1Char('/') + name + QStringLiteral(".maff"))
{
}

// Empty values are left out of the map, and main() reads them back as empty strings. The main file
// must not be empty: an empty source cannot be opened, which fails the whole archive.
void GBMAFFCompressOperation::addPageWithMainFile(const QString &mainFile, const QString &resourceFolder,
    const QString &metadataFolderPath, const QString &originalURL, const QString &title, const QString &charset)
{
    QVariantMap page;
    auto put = [&page](const QString &key, const QString &value) {
        if (!value.isEmpty())
            page.insert(key, value);
    };
    put(MainPathKey, mainFile);
    put(ResourceFolderKey, resourceFolder);
    put(MetadataFolderKey, metadataFolderPath);
    put(URLKey, originalURL);
    put(TitleKey, title);
    put(CharsetKey, charset);
    m_pages.append(page);
}

const QList<QPair<QString, QString>> &GBMAFFCompressOperation::predefinedEntityReferences()
{
    // The ampersand first, so the ampersands of the other entities are not replaced again.
    static const QList<QPair<QString, QString>> references {
        { QStringLiteral("&"), QStringLiteral("&amp;") },
        { QStringLiteral("<"), QStringLiteral("&lt;") },
        { QStringLiteral(">"), QStringLiteral("&gt;") },
        { QStringLiteral("\""), QStringLiteral("&quot;") },
        { QStringLiteral("'"), QStringLiteral("&apos;") },
    };
    return references;
}

// Replaces one character after another over the whole string: "a<b&c" becomes "a<b&amp;c", then
// "a&lt;b&amp;c".
QString GBMAFFCompressOperation::adjustedStringForXML(const QString &string)
{
    QString adjusted = string;
    for (const auto &reference : predefinedEntityReferences())
        adjusted.replace(reference.first, reference.second);
    return adjusted;
}

QByteArray GBMAFFCompressOperation::metaDataWithURL(const QString &URL, const QString &title, const QString &charset)
{
    platform::DateFormatter formatter(QStringLiteral("EEE MMM dd yyyy HH:mm:ss 'GMT'Z '('zzz')'"));
    QString text = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<RDF:RDF xmlns:MAF=\"http://maf.mozdev.org/metadata/rdf#\"\n"
        "         xmlns:NC=\"http://home.netscape.com/NC-rdf#\"\n"
        "         xmlns:RDF=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "\t<RDF:Description RDF:about=\"urn:root\">\n");
    auto line = [&text](const char *name, const QString &value) {
        // Both values go in through one arg() call, so a "%20" or "%1" inside an address or title
        // is not taken for a place marker.
        text += QStringLiteral("\t\t<MAF:%1 RDF:resource=\"%2\"/>\n").arg(QLatin1String(name), adjustedStringForXML(value));
    };
    if (!URL.isEmpty())
        line("originalurl", URL);
    if (!title.isEmpty())
        line("title", title);
    line("archivetime", formatter.stringFromDate(QDateTime::currentDateTime()));
    if (!charset.isEmpty())
        line("charset", charset);
    // The name has to match the entry main() gives the page's main file.
    text += QStringLiteral("\t\t<MAF:indexfilename RDF:resource=\"index.html\"/>\n\t</RDF:Description>\n</RDF:RDF>");
    // The XML declaration names no encoding, which means UTF-8 to a parser.
    return text.toUtf8();
}

QString GBMAFFCompressOperation::createMetaDataFileWithURL(const QString &URL, const QString &title, const QString &charset)
{
    const QString folder = platform::StandardPaths::temporaryDirectory();
    const QString path = QStringLiteral("%1/%2").arg(folder).arg(nextPageNumber());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The result needs no check here: after a failed write commit() fails too, and no partial file
    // appears under the path.
    file.write(metaDataWithURL(URL, title, charset));
    if (!file.commit())
        return {};
    return path;
}

void GBMAFFCompressOperation::main()
{
    QStringList metaDataFiles;
    for (const QVariantMap &page : std::as_const(m_pages)) {
        const QString rdf = createMetaDataFileWithURL(page.value(URLKey).toString(), page.value(TitleKey).toString(),
            page.value(CharsetKey).toString());
        if (rdf.isEmpty())
            continue;
        metaDataFiles.append(rdf);
        // The temporary file's name is the page number, and it serves again as the page's folder
        // in the archive.
        const QString prefix = QFileInfo(rdf).fileName() + QLatin1Char('/');
        addFilePath(rdf, prefix + QStringLiteral("index.rdf"));
        addFilePath(page.value(MainPathKey).toString(), prefix + QStringLiteral("index.html"));
        addFolderItems(*this, page.value(ResourceFolderKey).toString(), prefix);
        addFolderItems(*this, page.value(MetadataFolderKey).toString(), prefix);
    }
    // addFilePath() only recorded paths; the sources are read here, so the descriptions must exist
    // until this returns.
    writeArchive();
    for (const QString &file : std::as_const(metaDataFiles))
        QFile::remove(file);

    // The shared pointer keeps the operation alive until the main thread gets to the call, so the
    // operation must be owned by a shared_ptr. The delegate is looked up only then, and one
    // cleared meanwhile is not called.
    auto self = std::static_pointer_cast<GBMAFFCompressOperation>(shared_from_this());
    platform::performOnMainThread([self] {
        if (auto *delegate = self->delegate())
            delegate->archivingDidFinish(self.get());
    });
}
