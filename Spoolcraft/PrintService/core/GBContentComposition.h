#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QHash>
#include <QtCore/QMetaType>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <memory>
#include <optional>

// How a photo is placed on the sheet: over the whole printable area, at a fixed size in its
// middle, or twice side by side (mode 1).
class GBContentComposition : public platform::Coding
{
public:
    static const QString FullPageComposition; // "full-page-composition"
    static const QString CustomComposition; // "custom-composition"

    GBContentComposition() = default;
    GBContentComposition(const QString &name, qint32 mode);
    GBContentComposition(const QString &name, qint32 mode, const QSizeF &contentSize);

    // Nothing for a null name; otherwise the composition with the known mode and size of the name.
    static std::optional<GBContentComposition> compositionWithName(const QString &name);
    static const QHash<QString, QSizeF> &knownCompositionSizes();
    static const QHash<QString, qint32> &knownCompositionModes();

    QString name() const { return m_name; }
    qint32 compositionMode() const { return m_mode; }
    bool isContentSizeSpecified() const { return m_contentSizeSpecified; }
    QSizeF contentSize() const { return m_contentSize; }
    // Changes the size only; the specified flag stays as it is.
    void setContentSize(const QSizeF &size) { m_contentSize = size; }

    bool isCustomContentSize() const { return m_name == CustomComposition; }
    bool isFullPageContent() const { return m_name == FullPageComposition; }
    // 1 metric, 2 US, 0 otherwise.
    int contentCompositionDisplayUnits() const;
    QString humanReadableName() const;

    // A composition of the same name and mode; the size only when it is specified.
    GBContentComposition copy() const;
    QString description() const;

    // Name and mode; the content size is not compared.
    bool operator==(const GBContentComposition &other) const
    {
        return m_name == other.m_name && m_mode == other.m_mode;
    }
    bool operator!=(const GBContentComposition &other) const { return !(*this == other); }
    size_t hash() const { return qHash(m_name); }

    QString archiveClassName() const override { return QStringLiteral("GBContentComposition"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<GBContentComposition> decode(platform::KeyedUnarchiver &coder);

private:
    QString m_name;
    qint32 m_mode = 0;
    bool m_contentSizeSpecified = false;
    QSizeF m_contentSize { 0, 0 };
};

inline size_t qHash(const GBContentComposition &composition, size_t seed = 0)
{
    return composition.hash() ^ seed;
}

Q_DECLARE_METATYPE(GBContentComposition)
