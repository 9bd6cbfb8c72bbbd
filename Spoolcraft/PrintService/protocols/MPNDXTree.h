#pragma once

#include "foundation/MPXMLCoder.h"
#include "foundation/MPXMLCoding.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

// What the client needs to know of a record class to find and read it: where it is listed
// (directly in the discovery tree, or through a manifest), its type there, its root name when
// sent, and how to read it from a document.
class MPNDXTree
{
public:
    // Empty when the resource is listed directly in the discovery tree.
    QString manifestResourceType;
    // Its key in the discovery tree, or its node type in the manifest.
    QString resourceType;
    // The root element name when sent; empty for records that are never sent.
    QString name;
    // The class is the manifest record (or derives from it).
    bool isManifest = false;
    // Null when the data is not XML.
    std::function<std::shared_ptr<MPXMLCoding>(const QByteArray &)> decode;

    // The descriptor of a record class T with the static members manifestResourceType(),
    // resourceType(), name() and createWithXMLCoder().
    template <class T> static std::shared_ptr<const MPNDXTree> of()
    {
        static const std::shared_ptr<const MPNDXTree> tree = [] {
            auto made = std::make_shared<MPNDXTree>();
            made->manifestResourceType = T::manifestResourceType();
            made->resourceType = T::resourceType();
            made->name = T::name();
            made->isManifest = T::isManifestClass();
            made->decode = [](const QByteArray &data) -> std::shared_ptr<MPXMLCoding> {
                auto coder = MPXMLCoder::createWithXMLData(data);
                if (!coder || !coder->document() || !coder->document()->rootElement())
                    return nullptr;
                return coder->deserializeRootObjectOfClass<T>();
            };
            return std::shared_ptr<const MPNDXTree>(made);
        }();
        return tree;
    }
};

using MPNDXTreePtr = std::shared_ptr<const MPNDXTree>;

// Defaults of the class operations for records that are listed directly and never sent.
class MPNDXRecord : public MPXMLCoding
{
public:
    static QString manifestResourceType() { return {}; }
    static QString resourceType() { return {}; }
    static QString name() { return {}; }
    static bool isManifestClass() { return false; }
};
