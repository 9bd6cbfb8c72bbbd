/*
 * Packs a saved page's folder into a MAFF archive in the temporary directory. A run first claims
 * the archive's file name, then stores the resource map inside the page's folder, and last queues
 * the compress operation with this processor as its delegate. The operation's callback checks the
 * result and ends the run; when no file can be claimed, the run ends with an error and no
 * operation is queued.
 */
#include "documents/Processors/KRMAFFDocumentProcessor.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "documents/Types/KRUTI.h"
#include "foundation/ExclusiveFileCreation.h"
#include "foundation/KRAutoremovableFile.h"
#include "platform/DateFormatter.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// Defined above the registration because objects in one source file are initialised in order, and
// the registration hands out this object's address.
const KRDocumentProcessorClassOf<KRMAFFDocumentProcessor> maffClassObject;

const struct MAFFRegistration {
    MAFFRegistration() { KRDocumentProcessorBase::registerDocumentProcessorClass(&maffClassObject); }
} maffRegistration;

} // namespace

KRMAFFDocumentProcessor::KRMAFFDocumentProcessor(
    const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context)
    : KRQueueDocumentProcessor(processorClass, input, context)
{
}

KRMAFFDocumentProcessor::~KRMAFFDocumentProcessor()
{
    // The operation may outlive the processor and would otherwise call back through a dangling
    // pointer.
    if (m_operation)
        m_operation->setDelegate(nullptr);
}

const KRDocumentProcessorClass *KRMAFFDocumentProcessor::processorClass()
{
    return &maffClassObject;
}

std::shared_ptr<KRHTMLInfo> KRMAFFDocumentProcessor::HTMLInfo() const
{
    return std::dynamic_pointer_cast<KRHTMLInfo>(inputDocumentInfo());
}

QString KRMAFFDocumentProcessor::metadataFolder() const
{
    const auto page = HTMLInfo();
    // Empty when the input is not a saved page or has no file.
    if (!page || !page->file())
        return {};
    return page->file()->path() + QStringLiteral("/^metadata^");
}

KRDocumentInfoPtr KRMAFFDocumentProcessor::outputDocumentWithInputDocument(const KRDocumentInfoPtr &input, const KRProcessorsContext &)
{
    if (!input || !KRUTIEqual(input->UTI(), KRUTI::directoryHTMLUTI()))
        return nullptr;
    auto output = std::make_shared<KRFileDocumentInfo>();
    output->setID(input->ID());
    output->setUTI(KRUTI::UTIWithMIMEType(QStringLiteral("application/maff")));
    return output;
}

void KRMAFFDocumentProcessor::performDocumentProcessing()
{
    const auto page = HTMLInfo();
    const auto output = std::dynamic_pointer_cast<KRFileDocumentInfo>(outputDocumentInfo());
    const QString folder = platform::StandardPaths::temporaryDirectory();
    platform::ErrorPtr error;
    // The name carries the time to the second; the file is taken when named, so two archives made
    // within one second get two names.
    m_archivePath.clear();
    const QString stamp = platform::DateFormatter(QStringLiteral("yyyy-MM-dd--HH:mm:ss")).stringFromDate(QDateTime::currentDateTime());
    if (page && output && platform::StandardPaths::makePrivateDirectory(folder))
        m_archivePath = MPExtension::createUniqueFileInFolder(
            folder, QStringLiteral("HTMLArchive %1").arg(stamp), QStringLiteral("maff"), &error);
    // Also reached when the input is no saved page or the output is no file document; the error is
    // then a generic one, as nothing filled it in.
    if (m_archivePath.isEmpty()) {
        setError(error ? error : std::make_shared<platform::Error>(platform::Error::POSIXDomain, 0));
        finishRunWithoutOperation(std::static_pointer_cast<KRMAFFDocumentProcessor>(shared_from_this()), &KRMAFFDocumentProcessor::m_operation);
        return;
    }
    output->setFile(KRAutoremovableFile::fileWithPath(m_archivePath));
    const QFileInfo archive(m_archivePath);
    // The operation takes name and folder apart: "HTMLArchive X.maff" is passed as "HTMLArchive X"
    // and the temporary directory.
    m_operation = std::make_shared<GBMAFFCompressOperation>(archive.completeBaseName(), archive.absolutePath());

    // Made without intermediate folders; a folder from an earlier conversion keeps its file.
    const QString metadata = metadataFolder();
    // mkdir fails when the folder already exists, and then the stored map is not rewritten. The
    // page is known to be set here, since the path stays empty without one.
    if (QDir().mkdir(metadata)) {
        QFile map(metadata + QStringLiteral("/x-resource-info.xml"));
        if (map.open(QIODevice::WriteOnly))
            map.write(page->resourceMap()->XMLRepresentation());
    }
    // A page without a resources folder passes an empty path, rather than one built from an empty
    // name.
    m_operation->addPageWithMainFile(page->rootFilePath(), page->resourcesFolderName().isEmpty() ? QString() : page->resourcesFolderPath(),
        metadata, page->originalURL().toString(QUrl::FullyEncoded), page->title(), page->charset());
    // Set before the operation is queued, so that it cannot finish without a delegate.
    m_operation->setDelegate(this);
    addRunOperation(m_operation);
}

void KRMAFFDocumentProcessor::archivingDidFinish(GBMAFFCompressOperation *operation)
{
    // A callback from an operation that is not the current run's must not end this run.
    if (!isRunOperation(operation))
        return;
    // Success is not taken on the operation's word alone; the archive must be on disk too.
    if (!operation->succeeded() || !QFileInfo::exists(operation->archivePath()))
        setError(std::make_shared<platform::Error>(platform::Error::POSIXDomain, 0));
    if (m_operation)
        m_operation->setDelegate(nullptr);
    finishDocumentProcessing();
}
