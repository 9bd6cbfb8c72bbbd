/*
 * Reads a manifest from the printer's XML from the top down: the manifest holds a map, the map
 * holds its own link and a list of nodes, and a node holds a link and a type. URIs are stored as
 * written; nothing here joins a node's URI to its base.
 */
#include "MPNDXManifest.h"

#include "foundation/GBXMLNodeElement.h"

std::shared_ptr<MPNDXResourceLink> MPNDXResourceLink::createWithXMLCoder(MPXMLCoder &coder)
{
    auto link = std::make_shared<MPNDXResourceLink>();
    link->m_resourceURI = coder.decodeStringForKey(QStringLiteral("ResourceURI"));
    link->m_base = coder.decodeStringForKey(QStringLiteral("Base"));
    return link;
}

std::shared_ptr<MPNDXResourceNode> MPNDXResourceNode::createWithXMLCoder(MPXMLCoder &coder)
{
    auto node = std::make_shared<MPNDXResourceNode>();
    node->m_resourceLink = coder.decodeObjectOfClass<MPNDXResourceLink>(QStringLiteral("ResourceLink"));
    // The type is the text of the first element inside "ResourceType"; text directly in
    // "ResourceType" names nothing.
    if (auto element
        = std::dynamic_pointer_cast<GBXMLNodeElement>(coder.decodeElementForKey(QStringLiteral("ResourceType")))) {
        // Children of other kinds, such as text between the elements, are passed over. The first
        // element ends the search even if its text is empty, so a later sibling is never used.
        for (const auto &child : element->children()) {
            if (child->kind() == GBXMLNode::ElementKind) {
                node->m_resourceType = child->text().trimmed();
                break;
            }
        }
    }
    return node;
}

std::shared_ptr<MPNDXResourceMap> MPNDXResourceMap::createWithXMLCoder(MPXMLCoder &coder)
{
    auto map = std::make_shared<MPNDXResourceMap>();
    map->m_resourceLink = coder.decodeObjectOfClass<MPNDXResourceLink>(QStringLiteral("ResourceLink"));
    // A missing list becomes an empty one, so users of resourceNodes() can loop over it without a
    // test.
    map->m_resourceNodes = coder.decodeArrayOfObjectsOfClass<MPNDXResourceNode>(QStringLiteral("ResourceNode"))
                               .value_or(QList<MPNDXResourceNodePtr>());
    return map;
}

std::shared_ptr<MPNDXManifest> MPNDXManifest::createWithXMLCoder(MPXMLCoder &coder)
{
    auto manifest = std::make_shared<MPNDXManifest>();
    manifest->m_resourceMap = coder.decodeObjectOfClass<MPNDXResourceMap>(QStringLiteral("ResourceMap"));
    return manifest;
}
