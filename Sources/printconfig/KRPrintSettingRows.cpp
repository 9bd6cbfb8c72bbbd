/*
 * Maps a preset category and option bits to ordered lists of setting names, which the settings
 * section turns into rows in the same order. Categories are compared exactly, and a value other
 * than the two known ones takes the document path. A name here only proposes a row: the section
 * drops elements whose isAvailable() is false.
 */
#include "KRPrintSettingRows.h"

#include "KRPrintConfigurationOptions.h"

#include <QtCore/QHash>

namespace {
const QString kRowsPhotoCategory = QStringLiteral("photo");
const QString kRowsMixedCategory = QStringLiteral("mixed");
} // namespace

namespace KRPrintSettingRows {

QStringList mainSettingsNames(const QString &category, quint64 options)
{
    if (category == kRowsPhotoCategory)
        return { QStringLiteral("numberOfCopies"), QStringLiteral("paper-option"), QStringLiteral("media") };
    if (category == kRowsMixedCategory)
        return { QStringLiteral("numberOfCopies"), QStringLiteral("colorMode"), QStringLiteral("paper-option") };
    // With ColorForDocuments set the result is numberOfCopies, colorMode, paper-option; without it
    // colorMode drops out and the other two keep their order.
    QStringList names { QStringLiteral("numberOfCopies") };
    if (options & KRPrintConfigurationOptions::ColorForDocuments)
        names << QStringLiteral("colorMode");
    names << QStringLiteral("paper-option");
    return names;
}

QStringList optionalSettingsNames(const QString &category, quint64 options)
{
    if (category == kRowsPhotoCategory) {
        QStringList names { QStringLiteral("paperSource") };
        if (options & KRPrintConfigurationOptions::ImagesPerSheet)
            names << QStringLiteral("numberOfImages");
        return names;
    }
    if (category == kRowsMixedCategory)
        return { QStringLiteral("paperSource") };
    QStringList names { QStringLiteral("quality") };
    if (options & KRPrintConfigurationOptions::PageRange)
        names << QStringLiteral("selectedPageRange");
    names << QStringLiteral("duplex-mode") << QStringLiteral("paperSource") << QStringLiteral("orientation");
    return names;
}

QStringList printLocationSettingsNames(const QString &category, quint64 options)
{
    // Both conditions must hold. A photo job without the ImagesPerSheet bit gets an empty list,
    // and the section factory then makes no section.
    if ((options & KRPrintConfigurationOptions::ImagesPerSheet) && category == kRowsPhotoCategory)
        return { QStringLiteral("numberOfImages") };
    return {};
}

QString analyticsScreenForSetting(const QString &setting)
{
    // Built once, on the first call. A setting that is not a key, such as numberOfCopies, yields
    // an empty name, and trackValueScreen() then reports nothing.
    static const QHash<QString, QString> screens {
        { QStringLiteral("colorMode"), QStringLiteral("/print-settings/color") },
        { QStringLiteral("duplex-mode"), QStringLiteral("/print-settings/two-sided") },
        { QStringLiteral("quality"), QStringLiteral("/print-settings/quality") },
        { QStringLiteral("media"), QStringLiteral("/print-settings/paper-type") },
        { QStringLiteral("paperSource"), QStringLiteral("/print-settings/paper-source") },
        { QStringLiteral("paper-option"), QStringLiteral("/print-settings/paper-size") },
        { QStringLiteral("orientation"), QStringLiteral("/print-settings/paper-orientation") },
        { QStringLiteral("selectedPageRange"), QStringLiteral("/print-settings/page-range") },
    };
    return screens.value(setting);
}

} // namespace KRPrintSettingRows
