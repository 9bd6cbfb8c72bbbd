#include "KRPDFRenderDocument.h"

#include "Spoolcraft/PrintService/core/GBPDFLibrary.h"
#include "platform/Dispatch.h"

#include <poppler-qt6.h>

#include <deque>
#include <mutex>

namespace {

// Runs work one piece after the other on the shared background queue, so that a render document
// is never reached by two threads at once.
class PDFRenderLine
{
public:
    static PDFRenderLine &shared()
    {
        // Lives as long as the process: the background queue may still run it at exit.
        static PDFRenderLine *const line = new PDFRenderLine;
        return *line;
    }

    void add(std::function<void()> work)
    {
        {
            std::lock_guard lock(m_mutex);
            m_waiting.push_back(std::move(work));
            if (m_draining)
                return;
            m_draining = true;
        }
        platform::Dispatch::async([this] { drain(); });
    }

private:
    void drain()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(m_mutex);
                if (m_waiting.empty()) {
                    m_draining = false;
                    return;
                }
                work = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            work();
        }
    }

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_waiting;
    bool m_draining = false;
};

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
        PDFRenderLine::shared().add([closing = std::shared_ptr<Poppler::Document>(std::move(m_document))] {});
}

void KRPDFRenderDocument::perform(std::function<void(Poppler::Document *)> work)
{
    PDFRenderLine::shared().add([self = shared_from_this(), work = std::move(work)] { work(self->document()); });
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
