#pragma once

#include "MPNDXTree.h"

#include <QtCore/QList>

// A resource listed directly in the discovery tree.
class MPNDXSupportedTree : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXSupportedTree> createWithXMLCoder(MPXMLCoder &coder);
    QString resourceURI() const { return m_resourceURI; }
    QString resourceType() const { return m_resourceType; }

private:
    QString m_resourceURI;
    QString m_resourceType;
};

// A group of resources listed through a manifest.
class MPNDXSupportedInterface : public MPNDXRecord
{
public:
    static std::shared_ptr<MPNDXSupportedInterface> createWithXMLCoder(MPXMLCoder &coder);
    QString manifestURI() const { return m_manifestURI; }
    QString resourceType() const { return m_resourceType; }

private:
    QString m_manifestURI;
    QString m_resourceType;
};

using MPNDXSupportedTreePtr = std::shared_ptr<MPNDXSupportedTree>;
using MPNDXSupportedInterfacePtr = std::shared_ptr<MPNDXSupportedInterface>;

// The printer's index of its resources. Entries are keyed by resource type (a later entry
// replaces an earlier one of the same type; entries without a type are skipped) and kept in the
// order of their first appearance.
class MPNDXDiscoveryTree : public MPNDXRecord
{
public:
    static QString name() { return QStringLiteral("DiscoveryTree"); }
    static std::shared_ptr<MPNDXDiscoveryTree> createWithXMLCoder(MPXMLCoder &coder);

    QList<MPNDXSupportedTreePtr> supportedTrees() const;
    QList<MPNDXSupportedInterfacePtr> supportedInterfaces() const;
    // The entry whose type equals the given one exactly.
    MPNDXSupportedTreePtr treeForResourceType(const QString &type) const;
    // The first entry whose type contains the given one or is contained in it.
    MPNDXSupportedInterfacePtr interfaceForResourceType(const QString &type) const;

private:
    QList<std::pair<QString, MPNDXSupportedTreePtr>> m_trees;
    QList<std::pair<QString, MPNDXSupportedInterfacePtr>> m_interfaces;
};

using MPNDXDiscoveryTreePtr = std::shared_ptr<MPNDXDiscoveryTree>;
