#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

// A dictionary of attributes keyed by setting names. Its values are plain values (strings,
// numbers, lists and dictionaries of them), geometry (QRectF, QSizeF, QPointF, QTransform,
// GBRange) and the print-settings values (GBPaper, GBPaperOption, GBContentComposition and lists
// of paper options); all of them go into a keyed archive.
class MPServiceInfo : public platform::Coding
{
public:
    MPServiceInfo() = default;
    // The entries of the dictionary added to the attributes.
    explicit MPServiceInfo(const QVariantMap &dictionary);
    ~MPServiceInfo() override = default;
    MPServiceInfo(const MPServiceInfo &) = delete;
    MPServiceInfo &operator=(const MPServiceInfo &) = delete;

    // Handed out to be changed in place.
    QVariantMap &attributes() { return m_attributes; }
    const QVariantMap &attributes() const { return m_attributes; }

    virtual void validateValueForKey(const QString &key) { Q_UNUSED(key); }
    virtual std::optional<QVariantMap> localizedSettingNames() const { return std::nullopt; }
    virtual std::optional<QVariantMap> localizedSettingValues() const { return std::nullopt; }

    // A new info of the same class made from a copy of the attributes.
    virtual std::shared_ptr<MPServiceInfo> copy() const;

    bool operator==(const MPServiceInfo &other) const { return m_attributes == other.m_attributes; }

    QString archiveClassName() const override { return QStringLiteral("MPServiceInfo"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<MPServiceInfo> decode(platform::KeyedUnarchiver &coder);

    // The attribute dictionary as archived under "attributes"; empty when it is absent or damaged.
    static QVariantMap decodeAttributes(platform::KeyedUnarchiver &coder);

protected:
    void addEntriesFromDictionary(const QVariantMap &dictionary);

private:
    QVariantMap m_attributes;
};
