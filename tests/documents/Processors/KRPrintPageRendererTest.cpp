#include "documents/Processors/KRPrintPageRenderer.h"

#include "platform/StandardPaths.h"
#include "platform/web/WebView.h"

#include "TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

namespace {

const QRectF Paper(0, 0, 595, 842);
const QRectF Printable(36, 36, 523, 780);

// A PDF of A4 pages, each on the background colour when it has one; the last one gets a bar of the
// given height (points) and colour at the printable rect's top, or a line of text when the height
// is negative.
QByteArray pdfWithLastPage(
    int pages, double lastHeight, const QColor &colour = Qt::black, const QColor &background = Qt::transparent)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(595, 842), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            if (background.alpha() > 0)
                painter.fillRect(Paper, background);
            if (page < pages - 1)
                painter.fillRect(Printable, Qt::black);
            else if (lastHeight < 0)
                painter.drawText(Printable, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Last line"));
            else if (lastHeight > 0)
                painter.fillRect(QRectF(Printable.left(), Printable.top(), Printable.width(), lastHeight), colour);
        }
    }
    return buffer.data();
}

// The page count as the PDF reader sees it.
int pdfPageCount(const QByteArray &pdf)
{
    const QString path = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/renderer-test.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    file.write(pdf);
    file.close();
    const auto info = testsupport::runProcess(QStringLiteral("pdfinfo"), { path });
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.out));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

TEST(KRPrintPageRendererTest, AnEmptyLastPageDoesNotCount)
{
    struct Case
    {
        int pages;
        double lastHeight;
        int expected;
        QColor colour = Qt::black;
        QColor background = Qt::transparent;
    };
    const Case cases[] = {
        { 3, 0.0, 2 }, // nothing at all
        { 3, 0.6, 2 }, // a sliver
        { 3, 1.5, 3 }, // a little more than a point
        { 2, -1, 2 }, // a line of text
        { 2, 100, 2 },
        { 1, 0.0, 1 }, // one page stays
        { 3, 10, 3, QColor(250, 250, 250) }, // content however light counts
        { 3, 10, 3, Qt::white },
        { 3, 0.6, 2, QColor(250, 250, 250) },
        // On a page background only what differs from it counts.
        { 3, 0.0, 2, Qt::black, Qt::white },
        { 3, 0.6, 2, Qt::black, QColor(255, 240, 200) },
        { 3, 10, 3, QColor(250, 250, 250), Qt::white },
        { 3, 10, 3, Qt::white, QColor(255, 240, 200) },
        { 1, 0.0, 1, Qt::black, QColor(255, 240, 200) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, last " << c.lastHeight << " in "
                                        << c.colour.name().toStdString() << " on "
                                        << c.background.name(QColor::HexArgb).toStdString());
        EXPECT_EQ(KRPrintPageRenderer::numberOfPages(
                      pdfWithLastPage(c.pages, c.lastHeight, c.colour, c.background), Printable),
            c.expected);
    }
    EXPECT_EQ(KRPrintPageRenderer::numberOfPages(QByteArray("%PDF-1.4 broken"), Printable), 0);
    EXPECT_EQ(KRPrintPageRenderer::numberOfPages(QByteArray(), Printable), 0);
}

// Two pages of content and a sliver of less than a point forced onto a third give two pages, also
// on a white or coloured body background; a few points on the third keep it, however light they
// are.
TEST(KRPrintPageRendererTest, RendersAWebPageWithoutItsEmptyLastPage)
{
    platform::WebView view;
    struct Loaded : platform::WebViewDelegate
    {
        bool done = false;
        void webViewDidFinishLoad(platform::WebView *) override { done = true; }
        void webViewDidFailLoadWithError(platform::WebView *, const platform::ErrorPtr &) override { done = true; }
    } loaded;
    view.setDelegate(&loaded);

    const struct
    {
        const char *lastHeight;
        int pages;
        const char *colour = "#000";
        const char *body = "transparent";
    } cases[] = { { "0.5px", 2 }, { "6px", 3 }, { "6px", 3, "#fafafa" }, { "0.5px", 2, "#000", "#fff" },
        { "0.5px", 2, "#000", "#ffd8a0" }, { "6px", 3, "#fafafa", "#fff" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lastHeight << " " << c.colour << " on " << c.body);
        loaded.done = false;
        view.loadHTMLString(
            QStringLiteral("<html><body style='margin:0;background:%3'>"
                           "<div style='height:100px;background:#000'></div>"
                           "<div style='break-before:page;height:100px;background:#000'></div>"
                           "<div style='break-before:page;height:%1;background:%2'></div></body></html>")
                .arg(QLatin1String(c.lastHeight), QLatin1String(c.colour), QLatin1String(c.body)),
            QUrl());
        ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.done; }, 300000));

        KRPrintPageRenderer renderer(Paper, Printable);
        renderer.addPrintFormatter(view.viewPrintFormatter());
        QByteArray pdf;
        int pages = -1;
        renderer.renderPDF([&](const QByteArray &data, int count) {
            pdf = data;
            pages = count;
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return pages >= 0; }, 300000));
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(pdfPageCount(pdf), c.pages);
    }
}
