#pragma once

#include "foundation/KRTreeNode.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariantList>

class KRIMAPBodyStructure;
using KRIMAPBodyStructurePtr = std::shared_ptr<KRIMAPBodyStructure>;

// A parsed BODYSTRUCTURE (or BODY) item; the children are the sub-parts of a multipart. Part IDs
// follow IMAP's section numbers: 1, 2, 2.1 ...; the root of a multipart is 0.
class KRIMAPBodyStructure : public KRTreeNode
{
public:
    static constexpr qsizetype NotFound = -1;
    // Multiparts nested deeper than this (a server's text, not a real message) keep no children.
    static constexpr int MaximumNestingDepth = 32;

    // Parses at once; a null text gives a structure with nothing set.
    static KRIMAPBodyStructurePtr create(const QString &bodyStructureString);
    explicit KRIMAPBodyStructure(const QString &bodyStructureString);

    const QString &bodyStructureString() const { return m_bodyStructureString; }
    qsizetype partIndex() const { return m_partIndex; }
    const QString &MIMEType() const { return m_MIMEType; }
    // Body parameters of a single part, names and values as sent.
    const QMap<QString, QString> &parameters() const { return m_parameters; }
    // A body parameter by name, ignoring case.
    QString parameter(const QString &name) const;
    const QString &contentID() const { return m_contentID; }
    const QString &contentDescription() const { return m_contentDescription; }
    const QString &contentTransferEncoding() const { return m_contentTransferEncoding; }
    qint64 size() const { return m_size; }
    qint64 numberOfLines() const { return m_numberOfLines; }
    // The remaining fields: strings, or a null QVariant for NIL.
    const QVariantList &otherProperties() const { return m_otherProperties; }
    QString partID() const;

    QList<KRIMAPBodyStructurePtr> bodyStructures() const;
    // This node and every descendant, in pre-order.
    QList<KRIMAPBodyStructurePtr> successorBodyStructures();
    QString description() const;

private:
    static KRIMAPBodyStructurePtr create(const QString &bodyStructureString, int depth);
    void parse();
    void parseSinglePartComponents(const QStringList &items);
    void parseMultipartComponents(const QStringList &items);
    void fillOtherPropertiesFromComponents(const QStringList &items, qsizetype startIndex);

    QString m_bodyStructureString;
    qsizetype m_partIndex = NotFound;
    QString m_MIMEType;
    QMap<QString, QString> m_parameters;
    QString m_contentID, m_contentDescription, m_contentTransferEncoding;
    qint64 m_size = 0;
    qint64 m_numberOfLines = 0;
    QVariantList m_otherProperties;
    int m_depth = 0;
};
