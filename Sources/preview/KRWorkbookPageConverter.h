#pragma once

#include "platform/Error.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

class KRAutoremovableFile;
namespace platform {
class OfficeDocumentConverter;
}

// Turns a workbook into one web page that shows one sheet at a time, with the sheets as tabs to
// choose from. The tabs work without scripts (a choice of radio buttons styled as tabs), so the
// page also works in a view confined to its document, and they are left out when the page is
// printed: a print of the page shows the chosen sheet only. Main thread.
class KRWorkbookPageConverter : public QObject
{
    Q_OBJECT

public:
    static inline const QString PageFileName = QStringLiteral("workbook.html");

    // The tabbed page for the HTML the office suite exports for a workbook (a heading anchor per
    // sheet, "tableN", followed by its table); empty when the HTML holds no sheet.
    static QString tabbedPage(const QString &exportedHTML);
    // Whether workbooks can be converted here (an office suite is installed).
    static bool isAvailable();

    KRWorkbookPageConverter();
    // Stops a running conversion and removes its folder.
    ~KRWorkbookPageConverter() override;

    // Converts the workbook (its type told by the extension) into the tabbed page, in a private
    // folder that lives as long as this object. done runs once, on the main thread after this
    // call returned, with the page's path or an error.
    void convert(const QString &workbookPath, const QString &extension,
        std::function<void(const QString &pagePath, const platform::ErrorPtr &error)> done);
    void cancel();
    bool isConverting() const;

private:
    std::unique_ptr<platform::OfficeDocumentConverter> m_converter;
    std::shared_ptr<KRAutoremovableFile> m_folder;
};
