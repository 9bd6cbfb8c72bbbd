#pragma once

#include "MPNDXTree.h"

#include <QtCore/QList>

class MPNDXResourceLink : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXResourceLink> createWithXMLCoder(MPXMLCoder &coder);
    QString resourceURI() const { return m_resourceURI; }
    QString base() const { return m_base; }

private:
    QString m_resourceURI;
    QString m_base;
};

using MPNDXResourceLinkPtr = std::shared_ptr<MPNDXResourceLink>;

class MPNDXResourceNode : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXResourceNode> createWithXMLCoder(MPXMLCoder &coder);
    MPNDXResourceLinkPtr resourceLink() const { return m_resourceLink; }
    // The name of the first child element of "ResourceType"; empty when it has none.
    QString resourceType() const { return m_resourceType; }

private:
    MPNDXResourceLinkPtr m_resourceLink;
    QString m_resourceType;
};

using MPNDXResourceNodePtr = std::shared_ptr<MPNDXResourceNode>;

class MPNDXResourceMap : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXResourceMap> createWithXMLCoder(MPXMLCoder &coder);
    // The map's own link; its URI is the base of every node.
    MPNDXResourceLinkPtr resourceLink() const { return m_resourceLink; }
    const QList<MPNDXResourceNodePtr> &resourceNodes() const { return m_resourceNodes; }

private:
    MPNDXResourceLinkPtr m_resourceLink;
    QList<MPNDXResourceNodePtr> m_resourceNodes;
};

using MPNDXResourceMapPtr = std::shared_ptr<MPNDXResourceMap>;

// The list of resources of one interface of the printer.
class MPNDXManifest : public MPNDXRecord
{
public:
    static bool isManifestClass() { return true; }
    static std::shared_ptr<MPNDXManifest> createWithXMLCoder(MPXMLCoder &coder);
    MPNDXResourceMapPtr resourceMap() const { return m_resourceMap; }

private:
    MPNDXResourceMapPtr m_resourceMap;
};

using MPNDXManifestPtr = std::shared_ptr<MPNDXManifest>;
