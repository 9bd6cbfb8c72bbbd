/*
 * Reads the printer's resource index and answers lookups by resource type. Trees and interfaces go
 * through the same insertByType into two separate lists, so equal types in the two do not replace
 * each other. Lookups walk the lists in order, exactly for trees and by containment for
 * interfaces.
 */
#include "MPNDXDiscoveryTree.h"

#include <QtCore/QHash>

namespace {

// The index finds an entry's earlier place by type, so that a tree of many entries reads in
// linear time.
template <class Entry>
void insertByType(QList<std::pair<QString, Entry>> &entries, QHash<QString, qsizetype> &index, const Entry &entry)
{
    const QString type = entry->resourceType();
    if (type.isEmpty())
        return;
    const auto found = index.constFind(type);
    if (found != index.constEnd()) {
        // Types A, B, A leave two entries: the second A takes place 0 and B stays at place 1.
        entries[*found].second = entry;
        return;
    }
    // Must come before the append: the size at this point is the place the new entry is about to
    // take.
    index.insert(type, entries.size());
    entries.append({ type, entry });
}

template <class Entry> QList<Entry> values(const QList<std::pair<QString, Entry>> &entries)
{
    QList<Entry> list;
    for (const auto &entry : entries)
        list.append(entry.second);
    return list;
}

} // namespace

std::shared_ptr<MPNDXSupportedTree> MPNDXSupportedTree::createWithXMLCoder(MPXMLCoder &coder)
{
    auto tree = std::make_shared<MPNDXSupportedTree>();
    tree->m_resourceURI = coder.decodeStringForKey(QStringLiteral("ResourceURI"));
    tree->m_resourceType = coder.decodeStringForKey(QStringLiteral("ResourceType"));
    return tree;
}

std::shared_ptr<MPNDXSupportedInterface> MPNDXSupportedInterface::createWithXMLCoder(MPXMLCoder &coder)
{
    auto ifc = std::make_shared<MPNDXSupportedInterface>();
    ifc->m_manifestURI = coder.decodeStringForKey(QStringLiteral("ManifestURI"));
    ifc->m_resourceType = coder.decodeStringForKey(QStringLiteral("ResourceType"));
    return ifc;
}

std::shared_ptr<MPNDXDiscoveryTree> MPNDXDiscoveryTree::createWithXMLCoder(MPXMLCoder &coder)
{
    auto tree = std::make_shared<MPNDXDiscoveryTree>();
    if (auto trees = coder.decodeArrayOfObjectsOfClass<MPNDXSupportedTree>(QStringLiteral("SupportedTree"))) {
        // Needed only while reading. Its positions stay valid because insertByType appends or
        // overwrites and never removes.
        QHash<QString, qsizetype> index;
        for (const auto &entry : *trees)
            insertByType(tree->m_trees, index, entry);
    }
    if (auto ifcs = coder.decodeArrayOfObjectsOfClass<MPNDXSupportedInterface>(QStringLiteral("SupportedIfc"))) {
        QHash<QString, qsizetype> index;
        for (const auto &entry : *ifcs)
            insertByType(tree->m_interfaces, index, entry);
    }
    return tree;
}

QList<MPNDXSupportedTreePtr> MPNDXDiscoveryTree::supportedTrees() const
{
    return values(m_trees);
}

QList<MPNDXSupportedInterfacePtr> MPNDXDiscoveryTree::supportedInterfaces() const
{
    return values(m_interfaces);
}

MPNDXSupportedTreePtr MPNDXDiscoveryTree::treeForResourceType(const QString &type) const
{
    for (const auto &entry : m_trees) {
        if (entry.first == type)
            return entry.second;
    }
    return nullptr;
}

MPNDXSupportedInterfacePtr MPNDXDiscoveryTree::interfaceForResourceType(const QString &type) const
{
    // Every string contains the empty one, so without this test an empty type would match the
    // first interface.
    if (type.isEmpty())
        return nullptr;
    for (const auto &entry : m_interfaces) {
        // Works in both directions and is case-sensitive: a stored "ndx:nqNdxMedia" answers a
        // request for "ndx:nqNdxMediaHandlingDyn", and the reverse. Stored types are never empty,
        // since insertByType skips those, so the second test cannot match everything.
        if (entry.first.contains(type) || type.contains(entry.first))
            return entry.second;
    }
    return nullptr;
}
