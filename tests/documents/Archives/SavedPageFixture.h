#pragma once

#include "documents/Processors/KRDocumentProcessor.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "foundation/KRFile.h"
#include "platform/StandardPaths.h"

#include "tests/support/TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace savedpage {

using testsupport::readFile;
using testsupport::writeFile;

// A picture of one colour as PNG file bytes.
inline QByteArray pngBytes(QRgb colour, int width = 3, int height = 2)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A saved page in a fresh folder of the private temporary directory: a root file (named as given)
// that names an image twice and a style sheet once, with the ranges of those names recorded.
struct Page
{
    QString folder;
    std::shared_ptr<KRHTMLInfo> info;
    QByteArray png = pngBytes(qRgb(200, 30, 30));

    explicit Page(const QString &rootName = QStringLiteral("page.html"), const QString &body = {})
    {
        static int counter = 0;
        folder = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/page-%1").arg(++counter);
        QDir(folder).removeRecursively();
        const QString text = body.isEmpty()
            ? QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"resources/s.css\"></head><body>"
                             "<p>caf\u00e9</p><img src=\"resources/a.png\"><img src=\"resources/a.png\"></body></html>")
            : body;
        EXPECT_TRUE(writeFile(folder + QLatin1Char('/') + rootName, text.toUtf8()));
        EXPECT_TRUE(writeFile(folder + QStringLiteral("/resources/a.png"), png));
        EXPECT_TRUE(writeFile(folder + QStringLiteral("/resources/s.css"), "p { color: red }"));
        info = std::make_shared<KRHTMLInfo>();
        info->setFile(KRFile::fileWithPath(folder));
        info->setRootFileName(rootName);
        info->setResourcesFolderName(QStringLiteral("resources"));
        info->setCharset(QStringLiteral("utf-8"));
        info->setOriginalURL(QUrl(QStringLiteral("http://example.test/a?b=1&c=2")));
        add(text, QStringLiteral("http://example.test/a.png"), QStringLiteral("resources/a.png"), QStringLiteral("image/png"));
        add(text, QStringLiteral("http://example.test/s.css"), QStringLiteral("resources/s.css"), QStringLiteral("text/css"));
    }

    void add(const QString &text, const QString &url, const QString &localPath, const QString &type)
    {
        auto resource = KRResourceInfo::create(QUrl(url), localPath, type);
        for (qsizetype at = text.indexOf(localPath); at >= 0; at = text.indexOf(localPath, at + 1))
            resource->addRange(KRRange::rangeWithLocation(quint64(at), quint64(localPath.size())));
        info->resourceMap()->addResourceInfo(resource);
    }
};

// Records the end of a processor's run.
struct Finish : KRDocumentProcessorDelegate
{
    bool finished = false;
    platform::ErrorPtr error;
    void documentProcessorDidFinishProcessing(KRDocumentProcessor *, const platform::ErrorPtr &e) override
    {
        finished = true;
        error = e;
    }
};

// Runs a processor to its end; the output document (whose file lives as long as it), null on failure.
inline KRDocumentInfoPtr run(const KRDocumentProcessorPtr &processor, platform::ErrorPtr *error = nullptr)
{
    Finish finish;
    processor->setDelegate(&finish);
    processor->startDocumentProcessing();
    EXPECT_TRUE(testsupport::waitUntil([&] { return finish.finished; }));
    processor->setDelegate(nullptr);
    if (error)
        *error = finish.error;
    const auto output = processor->outputDocumentInfo();
    return !finish.error && output && output->file() ? output : nullptr;
}

} // namespace savedpage
