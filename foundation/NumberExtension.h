#pragma once

#include <QtCore/QString>

// Extensions of numbers.
namespace KRExtension {

// A file size as localised text in bytes, KB, MB or GB (whole units, rounded down).
QString fileSizeStringRepresentation(quint64 size);

} // namespace KRExtension
