#pragma once

#include "MPNDXTree.h"

#include <QtCore/QStringList>

#include <optional>

class MPNDXStatus : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXStatus> createWithXMLCoder(MPXMLCoder &coder);
    QString statusCategory() const { return m_statusCategory; }

private:
    QString m_statusCategory;
};

// The printer's current conditions, as status categories in the order it lists them.
class MPNDXProductStatusDyn : public MPNDXRecord
{
public:
    static QString resourceType() { return QStringLiteral("ndx:nqNdxProductStatusDyn"); }
    static std::shared_ptr<MPNDXProductStatusDyn> createWithXMLCoder(MPXMLCoder &coder);
    // Absent without "Status" elements; a status without a category leaves an empty entry.
    const std::optional<QStringList> &statusCategories() const { return m_statusCategories; }

private:
    std::optional<QStringList> m_statusCategories;
};

using MPNDXProductStatusDynPtr = std::shared_ptr<MPNDXProductStatusDyn>;
