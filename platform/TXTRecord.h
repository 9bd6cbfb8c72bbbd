#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QVariantMap>

#include <optional>

namespace platform {

// DNS service discovery TXT records (length-prefixed "key=value" strings).
namespace TXTRecord {

// The record's entries by key, keys as announced (case kept), values as bytes. A key without "="
// has an invalid (null) value; of repeated keys the first counts; entries with an empty key are
// left out. Nothing when the data is malformed.
std::optional<QVariantMap> dictionaryFromTXTRecordData(const QByteArray &data);

} // namespace TXTRecord
} // namespace platform
