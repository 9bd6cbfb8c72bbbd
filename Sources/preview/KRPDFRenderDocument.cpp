#include "KRPDFRenderDocument.h"

#include "Spoolcraft/PrintService/core/GBPDFLibrary.h"
#include "platform/Dispatch.h"

#include <poppler-qt6.h>


namespace {

// One line for every preview's renderings: each render document is reached by one thread at a time.
platform::Dispatch::SerialQueue &renderLine()
{
    // Lives as long as the process: the background queue may still run it at exit.
    static auto *const line = new platform::Dispatch::SerialQueue;
    return *line;
}

} // namespace

KRPDFRenderDocument::KRPDFRenderDocument(const QString &path)
    : m_path(path)
{ }

std::shared_ptr<KRPDFRenderDocument> KRPDFRenderDocument::create(const QString &path)
{
    std::shared_ptr<KRPDFRenderDocument> document(new KRPDFRenderDocument(path));
    // Opened at once, so that it reads the file as the interface thread's document found it.
    document->perform([](Poppler::Document *) {});
    return document;
}

KRPDFRenderDocument::~KRPDFRenderDocument()
{
    if (m_document)
        renderLine().async([closing = std::shared_ptr<Poppler::Document>(std::move(m_document))] {});
}

void KRPDFRenderDocument::perform(std::function<void(Poppler::Document *)> work)
{
    renderLine().async([self = shared_from_this(), work = std::move(work)] { work(self->document()); });
}

Poppler::Document *KRPDFRenderDocument::document()
{
    if (m_opened)
        return m_document.get();
    m_opened = true;
    m_document = open(m_path);
    return m_document.get();
}

std::unique_ptr<Poppler::Document> KRPDFRenderDocument::open(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    GBPDFLibrary::keepSettings();
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    if (!pdf || pdf->isLocked())
        return nullptr;
    pdf->setRenderHint(Poppler::Document::Antialiasing);
    pdf->setRenderHint(Poppler::Document::TextAntialiasing);
    return pdf;
}
