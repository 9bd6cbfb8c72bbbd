#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QImage>

#include <optional>

// The pictures of the tablet value grids, by setting and value. A value not in a table has none.
namespace KRPrintSettingImages {

// "colorMode", "quality", "paperSource", "media", "orientation" (by number) and "paper-option" (by the
// option's name, borderless names included); empty for none.
QString imageNameForValue(const QString &setting, const QVariant &value);
QImage orientationImage(const QVariant &value);
QImage paperOptionImage(const QString &paperOptionName);
QImage image(const QString &setting, const QVariant &value);

// Two-sided values: the picture and the title key, which depend on whether the printer prints through
// its cloud service now. nullopt for a value outside the table.
struct DuplexLook
{
    QString imageName;
    QString titleKey;
};
std::optional<DuplexLook> duplexLook(const QString &value, bool cloudSelected);

} // namespace KRPrintSettingImages
