/*
 * Declares a parser that keeps a growing list of directories and, between events, the pieces of
 * the element being read. The list is complete only after the whole section has been read.
 */
#pragma once

#include "OVDirectory.h"
#include "Parser.h"

// Reads "/response/body/directories" into directories, in document order.
class DirectoryXmlParser : public Parser
{
public:
    static inline const QString Section = QStringLiteral("/response/body/directories");

    std::optional<QString> parseSection() const override { return Section; }
    void startElement(const QString &path, const XmlAttributes &attributes) override;
    void endElement(const QString &path, const QString &text) override;

    const QList<OVDirectoryPtr> &directories() const { return m_directories; }

private:
    void setCapabilityValue(OVCapability &capability, const QString &text) const;

    QList<OVDirectoryPtr> m_directories;
    // Type of the latest capability element; each new one overwrites it.
    QString m_capabilityType;
    // Null except between an account's start and end tags.
    std::shared_ptr<OVDirectoryAccount> m_account;
    std::shared_ptr<OVDisclaimer> m_disclaimer;
};
