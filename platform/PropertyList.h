#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QVariant>

#include <optional>

namespace platform {

// Property lists (XML or binary) to and from QVariant: dictionaries are QVariantMap, arrays
// QVariantList, data QByteArray, dates QDateTime, integers qint64 (or quint64 above its range).
namespace PropertyList {

enum class Format { XML, Binary };

// The root value, or nothing when the bytes are not a property list of either format.
std::optional<QVariant> read(const QByteArray &bytes);
std::optional<QVariant> readFile(const QString &path);

// Empty when the value holds a type a property list cannot carry.
QByteArray write(const QVariant &value, Format format = Format::XML);
bool writeFile(const QVariant &value, const QString &path, Format format = Format::XML);

} // namespace PropertyList
} // namespace platform
