#pragma once

#include "OVService.h"
#include "Parser.h"

// Reads "/response/body/services" into services, in document order.
class ServicesXmlParser : public Parser
{
public:
    static inline const QString Section = QStringLiteral("/response/body/services");
    // Services without a "top" rank are numbered from here on, in answer order.
    static constexpr qint32 FirstUnrankedOrder = 10;

    std::optional<QString> parseSection() const override { return Section; }
    void startElement(const QString &path, const XmlAttributes &attributes) override;
    void endElement(const QString &path, const QString &text) override;

    const QList<OVServicePtr> &services() const { return m_services; }

private:
    QList<OVServicePtr> m_services;
    OVSectionPtr m_section;
    std::shared_ptr<OVSectionTag> m_sectionTag;
    OVLinkPtr m_link;
    qint32 m_tagCounter = 0;
    qint32 m_serviceCounter = FirstUnrankedOrder;
};
