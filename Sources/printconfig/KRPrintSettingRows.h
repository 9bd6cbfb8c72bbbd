#pragma once

#include <QtCore/QStringList>

// Which setting rows the settings section of an ordinary printer shows, by preset category and options.
namespace KRPrintSettingRows {
QStringList mainSettingsNames(const QString &category, quint64 options);
QStringList optionalSettingsNames(const QString &category, quint64 options);
// The single row of a print location's section; empty when it has no settings section.
QStringList printLocationSettingsNames(const QString &category, quint64 options);
// The analytics screen a setting's value screen reports; empty for none.
QString analyticsScreenForSetting(const QString &setting);
} // namespace KRPrintSettingRows
