// The printer's XML management data: the input is a response body. It goes through the XML
// parser into a tree, every record class reads itself from the tree as the client would, and
// each loader turns the records into the values it reports. The tree is also written back and
// parsed again, and read in a second encoding. Malformed data must give no record, never a crash,
// a hang or a tree that grows without bound.
#include "FuzzSupport.h"

#include "GBNDXConsumableSubscriptionInfo.h"
#include "GBNDXConsumableSubscriptionInfoLoader.h"
#include "GBNDXPrinterInfoLoader.h"
#include "GBNDXSuppliesStateLoader.h"
#include "GBNDXTrayStateLoader.h"
#include "MPNDXConsumableConfigDyn.h"
#include "MPNDXDiscoveryTree.h"
#include "MPNDXManifest.h"
#include "MPNDXMediaHandlingDyn.h"
#include "MPNDXOrvioConfigDyn.h"
#include "MPNDXProductConfigDyn.h"
#include "MPNDXProductStatusDyn.h"

#include "foundation/MPXMLCoder.h"

namespace {

// Reads a record of the class from the coder's document, as the provider's decode does.
template <class T> std::shared_ptr<MPXMLCoding> ndxFuzzRead(MPXMLCoder &coder)
{
    return coder.deserializeRootObjectOfClass<T>();
}

// Hands the record to every handler of the loader whose request asks for the record's class.
void ndxFuzzFeed(GBStatusLoaderNDX &loader, const std::shared_ptr<MPXMLCoding> &record, const MPNDXTreePtr &recordClass)
{
    const auto requests = loader.requestsMap();
    const auto handlers = loader.handlersMap();
    for (auto it = requests.constBegin(); it != requests.constEnd(); ++it) {
        if (!it.value() || it.value()->responseObjectClass() != recordClass)
            continue;
        if (const auto handler = handlers.value(it.key()))
            handler(MPNDXResponse::responseWithObject(record));
    }
}

// What a decoded discovery tree and manifest are asked by the provider.
void ndxFuzzWalk(const std::shared_ptr<MPXMLCoding> &treeRecord, const std::shared_ptr<MPXMLCoding> &manifestRecord)
{
    if (const auto tree = std::dynamic_pointer_cast<MPNDXDiscoveryTree>(treeRecord)) {
        for (const QString &type : { QStringLiteral("ndx:nqNdxProductConfigDyn"), QStringLiteral("nqOrvioManifest"),
                 QString() }) {
            (void)tree->treeForResourceType(type);
            (void)tree->interfaceForResourceType(type);
        }
        (void)tree->supportedTrees();
        (void)tree->supportedInterfaces();
    }
    if (const auto manifest = std::dynamic_pointer_cast<MPNDXManifest>(manifestRecord)) {
        if (const auto map = manifest->resourceMap()) {
            for (const auto &node : map->resourceNodes())
                (void)(node->resourceLink() ? node->resourceLink()->resourceURI() : node->resourceType());
        }
    }
}

void ndxFuzzReadAll(const std::shared_ptr<GBXMLNodeDocument> &document)
{
    auto coder = MPXMLCoder::createWithXMLNodeDocument(document);
    if (!coder || !document->rootElement())
        return;
    const auto tree = ndxFuzzRead<MPNDXDiscoveryTree>(*coder);
    const auto manifest = ndxFuzzRead<MPNDXManifest>(*coder);
    ndxFuzzWalk(tree, manifest);

    static const std::vector<GBStatusLoaderNDX *> loaders = [] {
        static GBNDXPrinterInfoLoader printerInfo(QList<KRIPAddressPtr> {});
        static GBNDXSuppliesStateLoader supplies(QList<KRIPAddressPtr> {});
        static GBNDXTrayStateLoader trays(QList<KRIPAddressPtr> {});
        static GBNDXConsumableSubscriptionInfoLoader subscription(QList<KRIPAddressPtr> {});
        trays.setPrinterModelName(QStringLiteral("NQ Corin Pro M402dn"));
        return std::vector<GBStatusLoaderNDX *> { &printerInfo, &supplies, &trays, &subscription };
    }();
    const std::pair<MPNDXTreePtr, std::shared_ptr<MPXMLCoding>> records[] = {
        { MPNDXTree::of<MPNDXProductConfigDyn>(), ndxFuzzRead<MPNDXProductConfigDyn>(*coder) },
        { MPNDXTree::of<MPNDXProductStatusDyn>(), ndxFuzzRead<MPNDXProductStatusDyn>(*coder) },
        { MPNDXTree::of<MPNDXOrvioConfigDyn>(), ndxFuzzRead<MPNDXOrvioConfigDyn>(*coder) },
        { MPNDXTree::of<MPNDXConsumableConfigDyn>(), ndxFuzzRead<MPNDXConsumableConfigDyn>(*coder) },
        { MPNDXTree::of<MPNDXMediaHandlingDyn>(), ndxFuzzRead<MPNDXMediaHandlingDyn>(*coder) },
        { MPNDXTree::of<GBNDXConsumableSubscriptionInfo>(), ndxFuzzRead<GBNDXConsumableSubscriptionInfo>(*coder) },
    };
    for (const auto &[recordClass, record] : records) {
        for (GBStatusLoaderNDX *loader : loaders)
            ndxFuzzFeed(*loader, record, recordClass);
    }
    // The coder's own readers, on the root and on a path that names many nodes.
    (void)coder->allKeys();
    (void)coder->text();
    (void)coder->decodeNumberForKey(QStringLiteral("ConsumableInfo/ConsumablePercentageLevelRemaining"));
    (void)coder->decodeArrayOfStringsforKey(QStringLiteral("Status/StatusCategory"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = orviofuzz::bytes(data, size);
    if (const auto document = GBXMLNodeDocument::createWithXMLData(body)) {
        ndxFuzzReadAll(document);
        // Written back, the tree must parse again.
        const QString written = document->XMLString();
        (void)document->XMLStringFormated();
        if (!written.isEmpty() && !GBXMLNodeDocument::createWithXMLData(written.toUtf8()))
            __builtin_trap();
    }
    // The same bytes in an encoding chosen by the first byte.
    static constexpr quint32 kEncodings[] = { GBXMLNodeDocument::ISOLatin1StringEncoding,
        GBXMLNodeDocument::UTF16LittleEndianStringEncoding, GBXMLNodeDocument::WindowsCP1252StringEncoding,
        GBXMLNodeDocument::ASCIIStringEncoding, GBXMLNodeDocument::UTF32BigEndianStringEncoding };
    if (size > 0)
        (void)GBXMLNodeDocument::createWithXMLData(body, kEncodings[data[0] % std::size(kEncodings)]);
    // Answers the loaders queued, if any.
    QCoreApplication::processEvents();
    return 0;
}
