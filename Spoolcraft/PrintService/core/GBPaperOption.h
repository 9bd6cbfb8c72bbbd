#pragma once

#include "GBContentComposition.h"
#include "GBPaper.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

// One entry of the paper-size choice: the size the user sees, the paper names that can realise
// it in order of preference, and the content compositions allowed with it.
class GBPaperOption : public platform::Coding
{
public:
    // Nothing when the name is null or no compatible name is given. Without compositions only the
    // full-page composition is allowed; the default is the given one, else the first allowed.
    static std::optional<GBPaperOption> create(const QString &name, const QStringList &compatiblePaperNames,
        const QList<GBContentComposition> &allowedContentCompositions = {},
        const std::optional<GBContentComposition> &defaultComposition = {});
    // An option whose only compatible paper is the name itself.
    static std::optional<GBPaperOption> singlePaperOptionForPaperName(const QString &name,
        const QList<GBContentComposition> &allowedContentCompositions = {},
        const std::optional<GBContentComposition> &defaultComposition = {});
    // An option that prefers the borderless paper of the name and falls back to the name.
    static std::optional<GBPaperOption> borderlessPaperOptionForPaperName(const QString &name,
        const QList<GBContentComposition> &allowedContentCompositions = {},
        const std::optional<GBContentComposition> &defaultComposition = {});

    GBPaperOption() = default;

    QString name() const { return m_name; }
    QStringList compatiblePaperNames() const { return m_compatiblePaperNames; }
    QList<GBContentComposition> allowedContentCompositions() const { return m_allowedContentCompositions; }
    GBContentComposition defaultContentComposition() const { return m_defaultContentComposition; }
    QString humanReadableName() const;

    bool isCompatibleWithPaper(const GBPaper &paper) const;
    // The first paper of the list named by the most preferred compatible name that has one.
    std::optional<GBPaper> mostProperPaperFromTheList(const QList<GBPaper> &papers) const;

    QString description() const;

    // Name and compatible names in order; compositions are not compared.
    bool operator==(const GBPaperOption &other) const
    {
        return m_name == other.m_name && m_compatiblePaperNames == other.m_compatiblePaperNames;
    }
    bool operator!=(const GBPaperOption &other) const { return !(*this == other); }
    size_t hash() const;

    QString archiveClassName() const override { return QStringLiteral("GBPaperOption"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    // Null when the archived option has no name or no compatible paper.
    static std::shared_ptr<GBPaperOption> decode(platform::KeyedUnarchiver &coder);

private:
    QString m_name;
    QStringList m_compatiblePaperNames;
    QList<GBContentComposition> m_allowedContentCompositions;
    GBContentComposition m_defaultContentComposition;
};

inline size_t qHash(const GBPaperOption &option, size_t seed = 0)
{
    return option.hash() ^ seed;
}

Q_DECLARE_METATYPE(GBPaperOption)
