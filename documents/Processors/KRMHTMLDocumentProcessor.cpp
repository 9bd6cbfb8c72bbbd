/*
 * Turns a saved page or a lone HTML file into one MHTML message. The processor claims an output
 * file on starting a run and queues a converting operation, which reads the page, writes the
 * message and calls its delegate on its own thread. The delegate method only inspects the file
 * there, then moves to the main thread to end the run. The delegate pointer is shared between the
 * threads, so it is read, changed and called under one lock.
 */
#include "documents/Processors/KRMHTMLDocumentProcessor.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "documents/Types/KRUTI.h"
#include "foundation/DataExtension.h"
#include "foundation/ExclusiveFileCreation.h"
#include "foundation/GBInfoDictionaryExtension.h"
#include "foundation/KRAutoremovableFile.h"
#include "foundation/StringExtension.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"
#include "platform/StringEncoding.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

const KRDocumentProcessorClassOf<KRMHTMLDocumentProcessor> mhtmlClassObject;

const struct MHTMLRegistration {
    MHTMLRegistration() { KRDocumentProcessorBase::registerDocumentProcessorClass(&mhtmlClassObject); }
} mhtmlRegistration;

// The offset is fixed text, which holds because the time is taken in UTC.
QString currentDateDescription()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

} // namespace

KRMHTMLConvertingOperation::KRMHTMLConvertingOperation(const std::shared_ptr<KRHTMLInfo> &HTMLInfo, const QString &outputPath)
    : m_HTMLInfo(HTMLInfo), m_outputPath(outputPath)
{
}

KRMHTMLConvertingOperationDelegate *KRMHTMLConvertingOperation::delegate() const
{
    std::lock_guard guard(m_delegateLock);
    return m_delegate;
}

void KRMHTMLConvertingOperation::setDelegate(KRMHTMLConvertingOperationDelegate *delegate)
{
    // Waits while the operation is inside its callback, so once this returns with null the old
    // delegate is no longer in use.
    std::lock_guard guard(m_delegateLock);
    m_delegate = delegate;
}

// "<html>A</html><html>B</html>" becomes "<html>AB": the last closing tag is left off, and main()
// writes it after the merged text.
QString KRMHTMLConvertingOperation::mergedPageText(const QString &text)
{
    static const QString open = QStringLiteral("<html>");
    static const QString close = QStringLiteral("</html>");
    qsizetype end = text.indexOf(close);
    // A page that never closes in lower case is kept whole rather than dropped.
    if (end < 0)
        return text;
    QString merged = text.left(end);
    for (;;) {
        // The search resumes behind the closing tag just handled, so text between two sections is
        // dropped.
        const qsizetype start = text.indexOf(open, end + close.size());
        if (start < 0)
            break;
        const qsizetype next = text.indexOf(close, start + open.size());
        if (next < 0)
            break;
        merged += text.mid(start + open.size(), next - start - open.size());
        // Points at the closing tag, not behind it, to match the offset the next search adds.
        end = next;
    }
    return merged;
}

void KRMHTMLConvertingOperation::main()
{
    if (!m_HTMLInfo)
        return;
    const QString folder = m_HTMLInfo->file() ? m_HTMLInfo->file()->path() : QString();
    const QString rootPath = folder + QLatin1Char('/') + m_HTMLInfo->rootFileName();

    QString charset = m_HTMLInfo->charset();
    platform::StringEncoding encoding = platform::StringEncoding::utf8();
    QString text;
    QByteArray rootBytes;
    QString used;
    // The reader reports the character set it used, and that replaces the page's own. A name with
    // no known encoding leaves UTF-8 as the decoder, and a failed decode leaves the text empty.
    if (const auto bytes = MPExtension::initTextDataWithContentsOfURL(QUrl::fromLocalFile(rootPath), &used)) {
        rootBytes = *bytes;
        charset = used;
        const auto named = platform::StringEncoding::fromIANACharsetName(charset);
        if (named.isValid())
            encoding = named;
        text = encoding.decode(rootBytes).value_or(QString());
    } else {
        // The bytes could not be read as text; they are kept raw for the plain branch below.
        QFile raw(rootPath);
        if (raw.open(QIODevice::ReadOnly))
            rootBytes = raw.readAll();
    }

    QFile output(m_outputPath);
    if (output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString boundary = MPExtension::generateUUID().toUpper();
        // Headers go out as UTF-8, while the page body is written in its own encoding, so that its
        // bytes agree with the charset named in its part.
        auto write = [&output](const QString &piece) { output.write(piece.toUtf8()); };
        const QString from = GBInfoDictionaryExtension::gb_name();
        if (!text.isEmpty()) {
            if (charset.isEmpty())
                charset = QStringLiteral("UTF-8");
            write(QStringLiteral("From: <%1>\nSubject: %2\nDate: %3\nMime-Version: 1.0\nContent-Type: multipart/related; "
                                 "boundary=\"%4\"; type=\"text/html\"; charset=\"UTF-8\"\n")
                      .arg(from, QStringLiteral(" "), currentDateDescription(), boundary));
            write(QStringLiteral("\n--%1\nContent-Type: text/html; charset=\"%2\"\n\n").arg(boundary, charset));
            output.write(encoding.encode(mergedPageText(text)).value_or(QByteArray()));
            // The fallback covers an encoding that fails on the tag; plain ASCII is written then.
            output.write(encoding.encode(QStringLiteral("</html>")).value_or(QByteArray("</html>")));
            output.write("\r\n");
            const auto map = m_HTMLInfo->resourceMap();
            for (const auto &resource : map->resourcesInfo()) {
                // Cancelling stops between resources, not within one. The closing boundary is
                // still written, but the delegate is not told.
                if (isCancelled())
                    break;
                write(QStringLiteral("\n--%1\nContent-Location: %2\nContent-Type: %3\nContent-Transfer-Encoding: %4\n\n")
                          .arg(boundary, resource->localPath(), resource->type(), QStringLiteral("base64")));
                QFile file(folder + QLatin1Char('/') + resource->localPath());
                if (file.open(QIODevice::ReadOnly)) {
                    output.write(MPExtension::base64StringFromData(file.readAll()));
                    output.write("\r\n");
                }
            }
        } else {
            // Without decoded text the bytes are copied untouched and no charset is named, since
            // none is known to fit.
            write(QStringLiteral("From: <%1>\nSubject: %2\nDate: %3\nMime-Version: 1.0\nContent-Type: multipart/related; "
                                 "boundary=\"%4\"; type=\"text/html\"\n")
                      .arg(from, QStringLiteral(" "), currentDateDescription(), boundary));
            write(QStringLiteral("\n--%1\nContent-Type: text/html\n\n").arg(boundary));
            output.write(rootBytes);
            output.write("\r\n");
        }
        // The two trailing dashes mark the end of the last part.
        write(QStringLiteral("\n--%1--\n").arg(boundary));
        output.close();
    }

    if (isCancelled())
        return;
    // Held during the call, so that the delegate cannot be destroyed halfway through. The callback
    // must therefore not call delegate() or setDelegate() on this thread: the mutex is not
    // recursive.
    std::lock_guard guard(m_delegateLock);
    if (m_delegate)
        m_delegate->MHTMLConvertingOperationDidFinish(this);
}

KRMHTMLDocumentProcessor::KRMHTMLDocumentProcessor(
    const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context)
    : KRQueueDocumentProcessor(processorClass, input, context)
{
    // A file "/a/b/page.html" becomes a page with folder "/a/b" and root file "page.html". An
    // input that is neither a saved page nor a file leaves the page null, which
    // performDocumentProcessing reports as an error.
    if (auto page = std::dynamic_pointer_cast<KRHTMLInfo>(input); page && KRUTIEqual(input->UTI(), KRUTI::directoryHTMLUTI())) {
        m_HTMLInfo = page;
    } else if (input && input->file()) {
        const QFileInfo root(input->file()->path());
        m_HTMLInfo = std::make_shared<KRHTMLInfo>();
        m_HTMLInfo->setFile(KRFile::fileWithPath(root.absolutePath()));
        m_HTMLInfo->setRootFileName(root.fileName());
        m_HTMLInfo->setCharset(QStringLiteral("UTF-8"));
    }
}

KRMHTMLDocumentProcessor::~KRMHTMLDocumentProcessor()
{
    // Blocks until a running callback has returned, which is what lets the callback use this
    // object.
    if (m_operation)
        m_operation->setDelegate(nullptr);
}

const KRDocumentProcessorClass *KRMHTMLDocumentProcessor::processorClass()
{
    return &mhtmlClassObject;
}

KRDocumentInfoPtr KRMHTMLDocumentProcessor::outputDocumentWithInputDocument(const KRDocumentInfoPtr &input, const KRProcessorsContext &)
{
    if (!input || !input->UTI())
        return nullptr;
    if (KRUTIEqual(input->UTI(), KRUTI::directoryHTMLUTI())) {
        // A saved page may still decline the conversion; a plain HTML file is accepted without
        // that question.
        const auto page = std::dynamic_pointer_cast<KRHTMLInfo>(input);
        if (!page || !page->canBeConvertedToMHTML())
            return nullptr;
    } else if (!KRUTIEqual(input->UTI(), KRUTI::HTMLUTI())) {
        return nullptr;
    }
    auto output = std::make_shared<KRFileDocumentInfo>();
    output->setID(input->ID());
    output->setUTI(KRUTI::UTIWithMIMEType(QStringLiteral("message/rfc822")));
    return output;
}

void KRMHTMLDocumentProcessor::performDocumentProcessing()
{
    const auto output = std::dynamic_pointer_cast<KRFileDocumentInfo>(outputDocumentInfo());
    platform::ErrorPtr error;
    const QString folder = platform::StandardPaths::temporaryDirectory();
    // Only the last suffix goes: "a.b.html" gives "a.b", and an empty result is replaced by
    // "index" below.
    const QString prefix = m_HTMLInfo ? QFileInfo(m_HTMLInfo->rootFileName()).completeBaseName() : QString();
    const QString path = (m_HTMLInfo && output && platform::StandardPaths::makePrivateDirectory(folder))
        ? MPExtension::createUniqueFileInFolder(folder, prefix.isEmpty() ? QStringLiteral("index") : prefix,
              QStringLiteral("mht"), &error)
        : QString();
    // No page, no output, no private folder or no file all end here, before an operation exists.
    if (path.isEmpty()) {
        setError(error ? error : std::make_shared<platform::Error>(platform::Error::POSIXDomain, 0));
        finishRunWithoutOperation(std::static_pointer_cast<KRMHTMLDocumentProcessor>(shared_from_this()), &KRMHTMLDocumentProcessor::m_operation);
        return;
    }
    output->setFile(KRAutoremovableFile::fileWithPath(path));
    m_operation = std::make_shared<KRMHTMLConvertingOperation>(m_HTMLInfo, path);
    // The delegate must be in place before queueing, because the operation may finish on its
    // thread at once.
    m_operation->setDelegate(this);
    addRunOperation(m_operation);
}

void KRMHTMLDocumentProcessor::MHTMLConvertingOperationDidFinish(KRMHTMLConvertingOperation *operation)
{
    // Called on the operation's thread while the processor is alive (the delegate is cleared under
    // the operation's lock before the processor goes).
    const bool exists = QFileInfo::exists(operation->outputPath()) && QFileInfo(operation->outputPath()).size() > 0;
    // Weak references do not prolong either object; with a strong one, the last release of the
    // processor could fall on the operation's thread.
    std::weak_ptr<KRDocumentProcessorBase> weak = weak_from_this();
    std::weak_ptr<platform::Operation> finished = operation->weak_from_this();
    platform::performOnMainThread([weak, finished, exists] {
        const auto self = std::static_pointer_cast<KRMHTMLDocumentProcessor>(weak.lock());
        // The processor may be gone, or busy with another run, by the time the main thread gets
        // here.
        if (!self || !self->isRunOperation(finished.lock().get()))
            return;
        // The file was created empty when its name was claimed, so the test made above asks for
        // content as well as existence.
        if (!exists)
            self->setError(std::make_shared<platform::Error>(platform::Error::POSIXDomain, 0));
        // Allowed here because this block runs outside the callback, where the lock is not held by
        // this thread.
        if (self->m_operation)
            self->m_operation->setDelegate(nullptr);
        self->finishDocumentProcessing();
    });
}
