/*
 * Turns a saved web page folder into a single HTML file by writing its images into the page text
 * as base64 data URIs. The processor decides whether it applies to a document, reserves the output
 * file and starts a KRBase64EncodingOperation, which does the file work. The operation's finish
 * callback moves to the main thread, where the run ends, and success is judged by whether the
 * output file still exists. A lock guards the delegate pointer that links the two.
 */
#include "documents/Processors/KRBase64EncodingProcessor.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Factory/KRPrinterKinds.h"
#include "documents/Processors/KRPrintProcessorsContext.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "documents/Types/KRUTI.h"
#include "foundation/DataExtension.h"
#include "foundation/ExclusiveFileCreation.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/MIMETypeStringExtension.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <algorithm>

namespace {

const KRDocumentProcessorClassOf<KRBase64EncodingProcessor> base64ClassObject;

// Registers during static initialization; the class object it passes is defined above, so it is
// constructed by then.
const struct Base64Registration {
    Base64Registration() { KRDocumentProcessorBase::registerDocumentProcessorClass(&base64ClassObject); }
} registration;

platform::ErrorPtr missingOutputError()
{
    // Stands in when a step failed without giving an error of its own.
    return std::make_shared<platform::Error>(platform::Error::POSIXDomain, 0);
}

// Appends the whole of a file to the output, in blocks.
void appendFile(QFile &output, const QString &path)
{
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return;
    while (!input.atEnd()) {
        const QByteArray block = input.read(64 * 1024);
        // A read error can leave atEnd false, so an empty block has to end the loop as well.
        if (block.isEmpty())
            break;
        output.write(block);
    }
}

} // namespace

KRBase64EncodingOperation::KRBase64EncodingOperation(const std::shared_ptr<KRHTMLInfo> &HTMLInfo, const QString &outputPath)
    : m_HTMLInfo(HTMLInfo), m_outputPath(outputPath)
{
}

KRBase64EncodingOperationDelegate *KRBase64EncodingOperation::delegate() const
{
    std::lock_guard guard(m_delegateLock);
    return m_delegate;
}

void KRBase64EncodingOperation::setDelegate(KRBase64EncodingOperationDelegate *delegate)
{
    std::lock_guard guard(m_delegateLock);
    m_delegate = delegate;
}

// Works in two passes: each image becomes a temporary file holding its data URI, then the page
// text is copied with every usable range replaced by such a file. This way an image is encoded
// once however often the page uses it, and encoded images are not all held in memory. An image
// that cannot be read is skipped, and its reference stays as it was.
void KRBase64EncodingOperation::main()
{
    if (!m_HTMLInfo || !m_HTMLInfo->file())
        return;
    const QString folder = m_HTMLInfo->file()->path();
    const QString rootPath = m_HTMLInfo->rootFilePath();
    const QString temporary = platform::StandardPaths::temporaryDirectory();

    QList<KRResourceWithRange> pairs;
    QStringList dataFiles;
    for (const auto &resource : m_HTMLInfo->resourceMap()->resourcesInfo()) {
        if (isCancelled())
            break;
        if (MPMIMETypeStringExtension::documentTypeFromMIMEType(resource->type()) != MPDocumentTypeImage)
            continue;
        QFile file(folder + QLatin1Char('/') + resource->localPath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray base64 = MPExtension::base64StringFromData(file.readAll());
        if (base64.isEmpty())
            continue;
        const QString dataFile = MPExtension::createUniqueFileInFolder(temporary, QStringLiteral("base64"), QStringLiteral("dat"));
        if (dataFile.isEmpty())
            continue;
        // Noted before the open, so the file is removed at the end even if opening it fails.
        dataFiles.append(dataFile);
        QFile data(dataFile);
        if (!data.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        // For the type image/png the file starts with data:image/png;base64, and the encoded bytes
        // follow directly.
        data.write(QStringLiteral("data:%1;base64,").arg(resource->type()).toUtf8());
        data.write(base64);
        data.close();
        // An image used in three places gives three pairs that share one data file.
        for (const KRRange &range : resource->ranges())
            pairs.append({ dataFile, range });
    }
    // The copy below only moves forward through the text, so the ranges must be in ascending
    // order.
    std::stable_sort(pairs.begin(), pairs.end(),
        [](const KRResourceWithRange &a, const KRResourceWithRange &b) { return a.range.location < b.range.location; });

    QFile output(m_outputPath);
    // With nothing to embed, the page is copied byte for byte and needs no decoding.
    if (isCancelled() || pairs.isEmpty()) {
        if (output.open(QIODevice::WriteOnly | QIODevice::Truncate))
            appendFile(output, rootPath);
    } else {
        QFile root(rootPath);
        const QByteArray bytes = root.open(QIODevice::ReadOnly) ? root.readAll() : QByteArray();
        // Ranges are applied to the decoded text, so they count UTF-16 units and not bytes. Text
        // that is not valid UTF-8 leaves the output unopened, which ends as a failure below.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        if (!text.isEmpty() && !decoder.hasError() && output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            quint64 position = 0;
            const auto end = quint64(text.size());
            for (const KRResourceWithRange &pair : std::as_const(pairs)) {
                if (isCancelled())
                    break;
                const quint64 location = pair.range.location;
                // Skips a range that starts inside one already replaced or past the end: after a
                // range at 10 of length 5 the position is 15, so one at 12 is passed over.
                if (location <= position || location >= end)
                    continue;
                output.write(text.mid(qsizetype(position), qsizetype(location - position)).toUtf8());
                appendFile(output, pair.resource);
                // For a range at 20 of length 8, units 0 to 19 are written, then the data file,
                // and copying resumes at 28. The minimum keeps a range that runs past the text
                // from moving the position beyond its end.
                position = std::min(end, location + pair.range.length);
            }
            // Writes the tail after the last replaced range.
            output.write(text.mid(qsizetype(position)).toUtf8());
        }
    }
    // A file nothing could be written to is removed, so the processor sees the failure.
    const bool written = output.isOpen();
    output.close();
    if (!written)
        QFile::remove(m_outputPath);
    for (const QString &dataFile : std::as_const(dataFiles))
        QFile::remove(dataFile);

    if (isCancelled())
        return;
    // Held through the call, so a processor being destroyed waits in setDelegate until the
    // callback has returned. The callback should stay short for that reason.
    std::lock_guard guard(m_delegateLock);
    if (m_delegate)
        m_delegate->base64EncodingOperationDidFinish(this);
}

KRBase64EncodingProcessor::~KRBase64EncodingProcessor()
{
    if (m_operation)
        m_operation->setDelegate(nullptr);
}

const KRDocumentProcessorClass *KRBase64EncodingProcessor::processorClass()
{
    return &base64ClassObject;
}

std::shared_ptr<KRHTMLInfo> KRBase64EncodingProcessor::HTMLInfo() const
{
    return std::dynamic_pointer_cast<KRHTMLInfo>(inputDocumentInfo());
}

// A null result means this processor does not apply: it needs a print context, a printer that
// isMSVPrinter accepts, and a saved page folder whose images can be embedded. The output has no
// file yet; performDocumentProcessing sets it.
KRDocumentInfoPtr KRBase64EncodingProcessor::outputDocumentWithInputDocument(const KRDocumentInfoPtr &input, const KRProcessorsContext &context)
{
    const auto *print = dynamic_cast<const KRPrintProcessorsContext *>(&context);
    if (!print || !print->printInfo() || !KRPrinterKinds::isMSVPrinter(print->printInfo()->printer()))
        return nullptr;
    const auto page = std::dynamic_pointer_cast<KRHTMLInfo>(input);
    if (!page || !KRUTIEqual(input->UTI(), KRUTI::directoryHTMLUTI()) || !page->canBeConvertedToHTMLWithEmbeddedImages())
        return nullptr;
    auto output = std::make_shared<KRFileDocumentInfo>();
    output->setID(input->ID());
    output->setUTI(KRUTI::UTIWithMIMEType(QStringLiteral("text/html")));
    return output;
}

void KRBase64EncodingProcessor::performDocumentProcessing()
{
    const auto page = HTMLInfo();
    const auto output = std::dynamic_pointer_cast<KRFileDocumentInfo>(outputDocumentInfo());
    const QString folder = platform::StandardPaths::temporaryDirectory();
    platform::ErrorPtr error;
    QString path;
    if (page && output && platform::StandardPaths::makePrivateDirectory(folder)) {
        // Only the last suffix is cut off, so news.old.html gives the prefix news.old.
        const QString prefix = QFileInfo(page->rootFileName()).completeBaseName();
        path = MPExtension::createUniqueFileInFolder(
            folder, prefix.isEmpty() ? QStringLiteral("index") : prefix, QStringLiteral("html"), &error);
    }
    if (path.isEmpty()) {
        setError(error ? error : missingOutputError());
        // No operation will report a finish on this path, so the run has to be ended here, after
        // the error is set.
        finishRunWithoutOperation(std::static_pointer_cast<KRBase64EncodingProcessor>(shared_from_this()), &KRBase64EncodingProcessor::m_operation);
        return;
    }
    // The file is attached before it has its content, so the output is not ready to read until the
    // run finishes.
    output->setFile(KRAutoremovableFile::fileWithPath(path));
    m_operation = std::make_shared<KRBase64EncodingOperation>(page, path);
    // Set before the operation is queued; otherwise it could finish with nobody to tell.
    m_operation->setDelegate(this);
    addRunOperation(m_operation);
}

void KRBase64EncodingProcessor::base64EncodingOperationDidFinish(KRBase64EncodingOperation *operation)
{
    const bool exists = QFileInfo::exists(operation->outputPath());
    // Weak references, so the posted call keeps neither the processor nor the operation alive.
    std::weak_ptr<KRDocumentProcessorBase> weak = weak_from_this();
    std::weak_ptr<platform::Operation> finished = operation->weak_from_this();
    platform::performOnMainThread([weak, finished, exists] {
        const auto self = std::static_pointer_cast<KRBase64EncodingProcessor>(weak.lock());
        // An operation that no longer belongs to the current run must not end it.
        if (!self || !self->isRunOperation(finished.lock().get()))
            return;
        // The error is set before the run is finished, so that whoever is told of the end can see
        // it.
        if (!exists)
            self->setError(missingOutputError());
        if (self->m_operation)
            self->m_operation->setDelegate(nullptr);
        self->finishDocumentProcessing();
    });
}
