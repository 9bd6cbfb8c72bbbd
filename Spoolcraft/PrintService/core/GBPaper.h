#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QMetaType>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

// A named sheet size with the rectangle a printer can print on, in points with the origin at the
// sheet's top-left corner, and the paper types and sources that go with it. Immutable.
class GBPaper : public platform::Coding
{
public:
    static const QString SupportedPaperTypesKey; // "supportedPaperTypes": list of media values
    static const QString SupportedPaperSourcesKey; // "supportedPaperSources": list of tray values
    static const QString BorderlessSuffix; // "-borderless"

    GBPaper() = default;
    GBPaper(const QString &name, const QSizeF &size, const QRectF &pageRect, const QVariantMap &attributes = {});
    static GBPaper paperNamed(
        const QString &name, const QSizeF &size, const QRectF &pageRect, const QVariantMap &attributes = {})
    {
        return GBPaper(name, size, pageRect, attributes);
    }

    static QString borderlessPaperNameForName(const QString &name);
    static bool isBorderlessPaperName(const QString &name);

    QString name() const { return m_name; }
    QSizeF size() const { return m_size; }
    QRectF pageRect() const { return m_pageRect; }
    QVariantMap attributes() const { return m_attributes; }

    double topMargin() const { return m_pageRect.top(); }
    double leftMargin() const { return m_pageRect.left(); }
    double rightMargin() const { return m_size.width() - (m_pageRect.x() + m_pageRect.width()); }
    double bottomMargin() const { return m_size.height() - (m_pageRect.y() + m_pageRect.height()); }
    bool isBorderless() const { return isBorderlessPaperName(m_name); }
    QString humanReadableName() const;

    QString description() const;

    // Same name, size, printable rectangle and attributes (exact comparison of the numbers).
    bool operator==(const GBPaper &other) const;
    bool operator!=(const GBPaper &other) const { return !(*this == other); }
    size_t hash() const;

    QString archiveClassName() const override { return QStringLiteral("GBPaper"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<GBPaper> decode(platform::KeyedUnarchiver &coder);

private:
    QString m_name;
    QSizeF m_size { 0, 0 };
    QRectF m_pageRect { 0, 0, 0, 0 };
    QVariantMap m_attributes;
};

inline size_t qHash(const GBPaper &paper, size_t seed = 0)
{
    return paper.hash() ^ seed;
}

// Hash of a dictionary that agrees with its equality: built from the keys only.
size_t GBDictionaryHash(const QVariantMap &map);

Q_DECLARE_METATYPE(GBPaper)
