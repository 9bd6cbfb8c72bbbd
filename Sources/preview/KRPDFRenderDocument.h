#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Poppler {
class Document;
} // namespace Poppler

// A PDF file opened a second time, for rendering alone. The page library does not let two threads
// work in one document at once: the interface thread keeps its own document, and renderings are
// made from this one, which is opened, used and closed on the rendering line only. The line runs
// its work one piece at a time off the interface thread.
class KRPDFRenderDocument : public std::enable_shared_from_this<KRPDFRenderDocument>
{
public:
    // Starts opening the file on the rendering line.
    static std::shared_ptr<KRPDFRenderDocument> create(const QString &path);
    // The opened document is closed on the rendering line.
    ~KRPDFRenderDocument();
    KRPDFRenderDocument(const KRPDFRenderDocument &) = delete;
    KRPDFRenderDocument &operator=(const KRPDFRenderDocument &) = delete;

    // A readable, unlocked PDF from the file, set up for the preview's drawing, else null.
    static std::unique_ptr<Poppler::Document> open(const QString &path);

    QString path() const { return m_path; }
    // Runs work on the rendering line with the document, which stays open while the work runs;
    // null when the file is no readable, unlocked PDF.
    void perform(std::function<void(Poppler::Document *)> work);

private:
    explicit KRPDFRenderDocument(const QString &path);
    // On the rendering line: opens the file at the first call.
    Poppler::Document *document();

    const QString m_path;
    // Reached on the rendering line only.
    std::unique_ptr<Poppler::Document> m_document;
    bool m_opened = false;
};
