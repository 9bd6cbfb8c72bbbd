/*
 * Supplies what sets photo printing apart: its default paper depends on the locale, and its size
 * and option lists put photo formats before letter and A4. GBPrintInfo::applyPreset copies both
 * lists into a print info, where they limit the papers and options on offer.
 */
#include "GBPhotoPrintPreset.h"

namespace {
const bool registeredGBPhotoPrintPreset = [] {
    platform::KeyedUnarchiver::registerClass<GBPhotoPrintPreset>(QStringLiteral("GBPhotoPrintPreset"));
    return true;
}();
} // namespace

std::shared_ptr<GBPrintPreset> GBPhotoPrintPreset::presetNamed(const QString &name, const QVariantMap &settings)
{
    return std::make_shared<GBPhotoPrintPreset>(name, settings);
}

// A failure of decodeFields gives null; otherwise the preset is made by the same function as in
// code.
std::shared_ptr<GBPrintPreset> GBPhotoPrintPreset::decode(platform::KeyedUnarchiver &coder)
{
    QString name;
    QVariantMap settings;
    if (!decodeFields(coder, name, settings))
        return nullptr;
    return presetNamed(name, settings);
}

QString GBPhotoPrintPreset::categoryName() const
{
    return QStringLiteral("photo");
}

QString GBPhotoPrintPreset::defaultPaperSizeName() const
{
    return GBPaper::borderlessPaperNameForName(
        isJapanLocale() ? QStringLiteral("photo-l-35x5") : QStringLiteral("photo-4x6-10x15"));
}

// GBPrintInfo looks for an option's papers only among these names, so an option added to
// supportedPaperOptions needs its papers here too.
QStringList GBPhotoPrintPreset::supportedPaperSizes() const
{
    const QString letter = QStringLiteral("na-letter");
    const QString a4 = QStringLiteral("iso-a4");
    return photoPaperSizes() << letter << a4 << GBPaper::borderlessPaperNameForName(letter)
                             << GBPaper::borderlessPaperNameForName(a4);
}

QList<GBPaperOption> GBPhotoPrintPreset::supportedPaperOptions() const
{
    const QString letter = QStringLiteral("na-letter");
    const QString a4 = QStringLiteral("iso-a4");
    QList<GBContentComposition> compositions;
    for (const QString &name : { GBContentComposition::FullPageComposition, QStringLiteral("two-2.5x3.25-composition"),
             QStringLiteral("two-64x84-composition") })
        compositions.append(*GBContentComposition::compositionWithName(name));

    // The factories return nothing only for a null name or an empty name list. Fixed names are
    // passed here, which is why the loop below can dereference every entry. The 4x6 option alone
    // gets several compositions, with the full page as its default; the others are left with the
    // full page.
    const std::optional<GBPaperOption> options[] = {
        GBPaperOption::borderlessPaperOptionForPaperName(QStringLiteral("photo-l-35x5")),
        GBPaperOption::borderlessPaperOptionForPaperName(
            QStringLiteral("photo-4x6-10x15"), compositions, compositions.first()),
        GBPaperOption::borderlessPaperOptionForPaperName(QStringLiteral("photo-5x7-13x18")),
        GBPaperOption::singlePaperOptionForPaperName(letter),
        GBPaperOption::singlePaperOptionForPaperName(GBPaper::borderlessPaperNameForName(letter)),
        GBPaperOption::singlePaperOptionForPaperName(a4),
        GBPaperOption::singlePaperOptionForPaperName(GBPaper::borderlessPaperNameForName(a4)),
    };
    QList<GBPaperOption> list;
    for (const auto &option : options)
        list.append(*option);
    return list;
}
