/*
 * Maps a setting and one of its values to a picture name, and loads the picture through the named
 * image cache. Orientation goes by number and paper by option name, with its borderless variant
 * for some papers; other settings go through a nested table. An unknown setting or value gives an
 * empty name, which becomes a null image without asking the cache. Two-sided values have a
 * separate function because they also need a title key.
 */
#include "KRPrintSettingImages.h"

#include "Spoolcraft/PrintService/core/GBPaper.h"
#include "platform/NamedImageCache.h"

#include <QtCore/QHash>

namespace KRPrintSettingImages {
namespace {

// Outer key is the setting, inner key the value's string form. The table is built on the first
// call and shared afterwards, so the returned reference stays valid.
const QHash<QString, QHash<QString, QString>> &gridImageNames()
{
    static const QHash<QString, QHash<QString, QString>> names {
        { QStringLiteral("colorMode"),
            { { QStringLiteral("black-and-white"), QStringLiteral("setting-option-icon-color-black") },
                { QStringLiteral("grayscale"), QStringLiteral("setting-option-icon-color-greyscale") },
                { QStringLiteral("color"), QStringLiteral("setting-option-icon-color-color") } } },
        { QStringLiteral("quality"),
            { { QStringLiteral("normal"), QStringLiteral("setting-option-icon-quality-normal") },
                { QStringLiteral("draft"), QStringLiteral("setting-option-icon-quality-draft") },
                { QStringLiteral("best"), QStringLiteral("setting-option-icon-quality-best") } } },
        { QStringLiteral("paperSource"),
            { { QStringLiteral("auto-tray-selection"), QStringLiteral("setting-option-icon-auto-tray") },
                { QStringLiteral("main-tray"), QStringLiteral("setting-option-icon-main-tray") },
                { QStringLiteral("photo-tray"), QStringLiteral("setting-option-icon-photo-tray") } } },
        { QStringLiteral("media"),
            { { QStringLiteral("photo-paper"), QStringLiteral("setting-option-icon-type-photo") },
                { QStringLiteral("plain-paper"), QStringLiteral("setting-option-icon-type-plain") } } },
    };
    return names;
}

// Tries the letter, A4 and legal papers first, then the photo papers.
QString paperOptionImageName(const QString &name)
{
    static const QList<QPair<QString, QString>> bordered {
        { QStringLiteral("na-letter"), QStringLiteral("setting-option-icon-letter") },
        { QStringLiteral("iso-a4"), QStringLiteral("setting-option-icon-a4") },
        { QStringLiteral("na-legal"), QStringLiteral("setting-option-icon-legal") },
    };
    // The borderless name is derived from the plain one, so both variants share a picture and the
    // list needs a single entry per paper.
    for (const auto &[paper, image] : bordered)
        if (name == paper || name == GBPaper::borderlessPaperNameForName(paper))
            return image;
    static const QHash<QString, QString> photos {
        { QStringLiteral("photo-4x6-10x15"), QStringLiteral("setting-option-icon-4x6") },
        { QStringLiteral("photo-5x7-13x18"), QStringLiteral("setting-option-icon-5-7") },
        { QStringLiteral("photo-l-35x5"), QStringLiteral("setting-option-icon-3_5-5") },
    };
    // Photo papers match by exact name; a miss yields an empty string.
    return photos.value(name);
}

QImage named(const QString &name)
{
    return name.isEmpty() ? QImage() : platform::NamedImageCache::imageNamed(name);
}

} // namespace

QString imageNameForValue(const QString &setting, const QVariant &value)
{
    if (setting == QLatin1String("orientation")) {
        // toInt returns 0 when conversion fails, and 0 means portrait here. Without the ok flag, a
        // value that is not a number would get the portrait picture.
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok)
            return {};
        // 0 and 2 share the portrait picture and 1 is landscape; a number such as 3 has none.
        if (number == 0 || number == 2)
            return QStringLiteral("setting-option-icon-orientation-portrait");
        if (number == 1)
            return QStringLiteral("setting-option-icon-orientation-landscape");
        return {};
    }
    if (setting == QLatin1String("paper-option"))
        return paperOptionImageName(value.toString());
    // Both lookups fall back to empty, so an unknown setting needs no separate test. For example,
    // "quality" with "draft" gives "setting-option-icon-quality-draft", while "quality" with
    // "color" gives an empty name.
    return gridImageNames().value(setting).value(value.toString());
}

QImage orientationImage(const QVariant &value)
{
    return named(imageNameForValue(QStringLiteral("orientation"), value));
}

QImage paperOptionImage(const QString &paperOptionName)
{
    return named(paperOptionImageName(paperOptionName));
}

QImage image(const QString &setting, const QVariant &value)
{
    return named(imageNameForValue(setting, value));
}

// The cloud flag changes just one thing, the title key of "off"; the pictures and the other titles
// ignore it. "on" and "long-edge-binding" share the long-edge picture but keep separate titles.
std::optional<DuplexLook> duplexLook(const QString &value, bool cloudSelected)
{
    const QString normal = QStringLiteral("setting-option-icon-2sided-normal");
    const QString longEdge = QStringLiteral("setting-option-icon-2sided-long");
    const QString shortEdge = QStringLiteral("setting-option-icon-2sided-short");
    if (value == QLatin1String("off"))
        return DuplexLook { normal, cloudSelected ? QStringLiteral("c2SidedOff") : QStringLiteral("cQualityNormal") };
    // Two-sided printing is two-sided on every printer; it never looks like one-sided printing.
    if (value == QLatin1String("on"))
        return DuplexLook { longEdge, QStringLiteral("c2SidedOn") };
    if (value == QLatin1String("short-edge-binding"))
        return DuplexLook { shortEdge, QStringLiteral("cShortEdge") };
    if (value == QLatin1String("long-edge-binding"))
        return DuplexLook { longEdge, QStringLiteral("cLongEdge") };
    // Callers must check for this before they read the name or the title.
    return std::nullopt;
}

} // namespace KRPrintSettingImages
