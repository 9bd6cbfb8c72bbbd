/*
 * Turns a workbook into one HTML page with a tab for each sheet. The office converter exports the
 * workbook as HTML into a folder made for that conversion; tabbedPage() then cuts the export at
 * its sheet headings and rebuilds it with radio buttons, labels and style rules, so switching
 * sheets needs no script. The result is written beside the export and its path handed to the
 * callback.
 */
#include "KRWorkbookPageConverter.h"

#include "foundation/KRAutoremovableFile.h"
#include "foundation/StringExtension.h"
#include "platform/StandardPaths.h"
#include "platform/web/OfficeDocumentConverter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMetaObject>
#include <QtCore/QRegularExpression>

namespace {

const QString kWorkbookErrorDomain = QStringLiteral("KRWorkbookPageConverterErrorDomain");

// The page's own rules: one sheet shown, the chosen tab marked, no tabs on paper.
QString workbookTabRules(int sheets)
{
    QString rules = QStringLiteral(
        ".orvio-sheet-choice{position:absolute;left:-10000px}"
        ".orvio-sheet{display:none;padding:8px}"
        ".orvio-tabs{position:sticky;top:0;display:flex;flex-wrap:wrap;gap:2px;padding:4px;"
        "background:#e6e6e6;border-bottom:1px solid #b0b0b0;font:14px sans-serif}"
        ".orvio-tabs label{padding:6px 12px;background:#f7f7f7;border:1px solid #c0c0c0;cursor:pointer}"
        "@media print{.orvio-tabs{display:none}.orvio-sheet{padding:0}}\n");
    for (int i = 0; i < sheets; ++i) {
        // For sheet 1, checking orvio-sheet-1 shows orvio-sheet-content-1 and highlights its
        // label. The ~ selector reaches only later siblings, so the radio buttons must stand
        // before the tabs and the sheets in the body.
        rules += QStringLiteral("#orvio-sheet-%1:checked~.orvio-sheets>#orvio-sheet-content-%1{display:block}"
                                "#orvio-sheet-%1:checked~.orvio-tabs>label[for=orvio-sheet-%1]"
                                "{background:#fff;font-weight:bold;border-bottom-color:#fff}\n")
                     .arg(i);
    }
    return rules;
}

} // namespace

QString KRWorkbookPageConverter::tabbedPage(const QString &exportedHTML)
{
    // Finds the anchors that open each sheet. From <a name="table0"><h1>Sheet 1:
    // <em>Costs</em></h1></a> the second capture is the heading's inside, and sheetName takes
    // Costs from it.
    static const QRegularExpression sheetHeading(
        QStringLiteral("<a\\s+name=\"table(\\d+)\"\\s*>\\s*<h1>(.*?)</h1>\\s*</a>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression sheetName(QStringLiteral("<em>(.*?)</em>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression styles(QStringLiteral("<style[^>]*>.*?</style>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bodyEnd(
        QStringLiteral("</body>"), QRegularExpression::CaseInsensitiveOption);

    // Both positions are offsets into the exported HTML: the heading's start ends the sheet before
    // it, and the heading's end begins this sheet's own content.
    struct Sheet
    {
        QString name;
        qsizetype contentStart;
        qsizetype headingStart;
    };
    QList<Sheet> sheets;
    for (auto it = sheetHeading.globalMatch(exportedHTML); it.hasNext();) {
        const auto match = it.next();
        const auto name = sheetName.match(match.captured(2));
        // The names come escaped from the export; tags inside them are dropped.
        QString title = name.hasMatch() ? name.captured(1) : match.captured(2);
        title.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        sheets.append({ title.trimmed(), match.capturedEnd(0), match.capturedStart(0) });
    }
    // convert() takes the empty string as a failure.
    if (sheets.isEmpty())
        return {};
    const auto end = bodyEnd.match(exportedHTML);
    // An export without a closing body tag is read to its end.
    const qsizetype contentEnd = end.hasMatch() ? end.capturedStart(0) : exportedHTML.size();

    QString page = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n");
    // The export's styles come first, so at equal specificity the rules added after them win.
    for (auto it = styles.globalMatch(exportedHTML); it.hasNext();)
        page += it.next().captured(0) + QLatin1Char('\n');
    page += QStringLiteral("<style type=\"text/css\">\n") + workbookTabRules(int(sheets.size()))
        + QStringLiteral("</style>\n</head>\n<body>\n");
    // The shared name makes the buttons exclusive, and the first sheet starts out checked.
    for (int i = 0; i < sheets.size(); ++i)
        page += QStringLiteral("<input type=\"radio\" name=\"orvio-sheet\" class=\"orvio-sheet-choice\" "
                               "id=\"orvio-sheet-%1\"%2/>\n")
                    .arg(i)
                    .arg(i == 0 ? QStringLiteral(" checked") : QString());
    page += QStringLiteral("<div class=\"orvio-tabs\">\n");
    // The name is filled in last, so a percent sign followed by a digit in it is not taken for a
    // placeholder.
    for (int i = 0; i < sheets.size(); ++i)
        page += QStringLiteral("<label for=\"orvio-sheet-%1\">%2</label>\n").arg(i).arg(sheets[i].name);
    page += QStringLiteral("</div>\n<div class=\"orvio-sheets\">\n");
    for (int i = 0; i < sheets.size(); ++i) {
        const qsizetype from = sheets[i].contentStart;
        // With headings starting at 100 and 900, the first sheet's content ends at 900; the last
        // sheet runs to contentEnd.
        const qsizetype to = i + 1 < sheets.size() ? sheets[i + 1].headingStart : contentEnd;
        // The number is filled into the opening tag before the content is joined on, so text like
        // %1 in a cell stays as it is. The length is kept from going negative because mid() reads
        // -1 as everything up to the end.
        page += QStringLiteral("<div class=\"orvio-sheet\" id=\"orvio-sheet-content-%1\">\n").arg(i)
            + exportedHTML.mid(from, qMax<qsizetype>(0, to - from)) + QStringLiteral("\n</div>\n");
    }
    page += QStringLiteral("</div>\n</body>\n</html>\n");
    return page;
}

bool KRWorkbookPageConverter::isAvailable()
{
    return platform::OfficeDocumentConverter::isAvailable();
}

KRWorkbookPageConverter::KRWorkbookPageConverter() = default;

KRWorkbookPageConverter::~KRWorkbookPageConverter()
{
    cancel();
}

bool KRWorkbookPageConverter::isConverting() const
{
    return m_converter && m_converter->isConverting();
}

void KRWorkbookPageConverter::cancel()
{
    if (m_converter)
        m_converter->cancel();
}

void KRWorkbookPageConverter::convert(const QString &workbookPath, const QString &extension,
    std::function<void(const QString &, const platform::ErrorPtr &)> done)
{
    // One conversion at a time: a new request cancels the one still running.
    cancel();
    // A fresh UUID gives each conversion its own folder, so the fixed page file name cannot clash.
    const QString folder = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/Workbooks/")
        + MPExtension::generateUUID();
    if (!platform::StandardPaths::makePrivateDirectory(folder)) {
        const auto error = platform::makeError(kWorkbookErrorDomain, 1, QStringLiteral("No folder for the workbook."));
        // Queued, so the caller is not called back from inside convert(); with this as context,
        // the call is dropped if the converter is destroyed first.
        QMetaObject::invokeMethod(this, [done, error] { done({}, error); }, Qt::QueuedConnection);
        return;
    }
    m_folder = KRAutoremovableFile::fileWithPath(folder);
    if (!m_converter)
        m_converter = std::make_unique<platform::OfficeDocumentConverter>();
    m_converter->setOutputFormat(QStringLiteral("html"));
    // The callback works on its own copies of the folder and done and uses nothing of this object.
    m_converter->convert(workbookPath, extension, folder,
        [folder, done = std::move(done)](const QString &htmlPath, const platform::ErrorPtr &error) {
            if (error)
                return done({}, error);
            QFile exported(htmlPath);
            // An export that cannot be opened gives an empty page, which the check below reports
            // as an error.
            const QString page = exported.open(QIODevice::ReadOnly) ? tabbedPage(QString::fromUtf8(exported.readAll()))
                                                                   : QString();
            exported.close();
            QFile written(QDir(folder).filePath(PageFileName));
            // No sheet found, a page file that cannot be opened and a failed write all end in the
            // same error, code 2.
            if (page.isEmpty() || !written.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || written.write(page.toUtf8()) < 0) {
                return done({}, platform::makeError(kWorkbookErrorDomain, 2, QStringLiteral("The workbook shows no sheet.")));
            }
            // Closing flushes the page to disk before the callback learns its path.
            written.close();
            done(written.fileName(), nullptr);
        });
}
