#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QStringList>

#include <memory>

// Words that describe a printer for the printer search, of one kind (its name, its address, ...).
// A hidden group takes part in matching but is never shown. Equal groups have equal keywords.
class KRSearchCriteriaGroup : public platform::Coding
{
public:
    using Ptr = std::shared_ptr<KRSearchCriteriaGroup>;

    explicit KRSearchCriteriaGroup(const QStringList &keywords = {})
        : m_keywords(keywords)
    { }

    const QStringList &keywords() const { return m_keywords; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    // The keywords joined by ", ".
    QString stringWithKeywords() const { return m_keywords.join(QStringLiteral(", ")); }
    bool isEqual(const KRSearchCriteriaGroup &other) const { return m_keywords == other.m_keywords; }

    QString archiveClassName() const override { return QStringLiteral("KRSearchCriteriaGroup"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static Ptr decode(platform::KeyedUnarchiver &coder);

private:
    QStringList m_keywords;
    bool m_hidden = false;
};
