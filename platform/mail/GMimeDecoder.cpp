// GLib and GMime come before any Qt header: GLib's headers use names that Qt defines as keywords.
#include <gmime/gmime.h>

#include <fcntl.h>

#include "MIMEDecoder.h"

#include "platform/StandardPaths.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>

#include <mutex>

namespace platform {
namespace {

// GMime needs g_mime_init() before its first use; call_once runs it once for the process, even
// when decoders start on several threads.
void ensureGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one reference to a GLib object and drops it at the end of the scope, so early returns
// release it too; null is allowed. Copying is barred because two holders would drop the same
// reference twice.
template <typename T> struct GObjectHolder
{
    T *object = nullptr;
    explicit GObjectHolder(T *o)
        : object(o)
    { }
    ~GObjectHolder()
    {
        if (object)
            g_object_unref(object);
    }
    GObjectHolder(const GObjectHolder &) = delete;
    GObjectHolder &operator=(const GObjectHolder &) = delete;
};

// Header blocks travel with CR LF line ends and no trailing blank line.
QByteArray crlfHeaderBlock(GMimeObject *object)
{
    char *text = g_mime_object_get_headers(object, nullptr);
    QByteArray block(text ? text : "");
    g_free(text);
    // Line ends go to bare LF first, so that the last step does not turn CR LF into CR CR LF: "A:
    // 1\r\nB: 2\n\n" becomes "A: 1\r\nB: 2".
    block.replace("\r\n", "\n");
    while (block.endsWith('\n'))
        block.chop(1);
    block.replace("\n", "\r\n");
    return block;
}

// A new empty file of the decoder's own naming in the private temporary folder.
QString newPartFilePath()
{
    const QString folder = StandardPaths::temporaryDirectory();
    if (folder.isEmpty())
        return {};
    // QTemporaryFile picks a free name and creates the file; without setAutoRemove(false) it would
    // delete the file again when this function returns.
    QTemporaryFile file(folder + QStringLiteral("/mail-part-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

// Writes the part's content to a new file; the number of bytes written, or -1.
qint64 writePartFile(GMimeObject *object, QString *path)
{
    *path = newPartFilePath();
    if (path->isEmpty())
        return -1;
    // The file already exists, so the flags leave out O_CREAT. From here on a failure returns -1
    // with *path still set, and the caller removes the file.
    GObjectHolder<GMimeStream> out(
        g_mime_stream_fs_open(QFile::encodeName(*path).constData(), O_WRONLY | O_TRUNC, 0600, nullptr));
    if (!out.object)
        return -1;
    ssize_t written = -1;
    // An attached message is written whole, with its headers. For an ordinary part the content
    // wrapper undoes the transfer encoding while writing. Other objects, such as a nested
    // multipart, are written without their headers. A missing message or content gives 0 and an
    // empty file.
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        written = message ? g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, out.object) : 0;
    } else if (GMIME_IS_PART(object)) {
        GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(object));
        written = content ? g_mime_data_wrapper_write_to_stream(content, out.object) : 0;
    } else {
        written = g_mime_object_write_content_to_stream(object, nullptr, out.object);
    }
    if (written < 0 || g_mime_stream_flush(out.object) != 0)
        return -1;
    return qint64(written);
}

} // namespace

MIMEDecoder::MIMEDecoder() = default;

MIMEDecoder::~MIMEDecoder()
{
    // Files whose path was handed out by takePartFilePath() belong to the caller; the others go
    // with the decoder.
    for (const Part &part : std::as_const(m_parts)) {
        if (!part.taken && !part.filePath.isEmpty())
            QFile::remove(part.filePath);
    }
}

void MIMEDecoder::setMessageHeaders(const QByteArray &headerBlock)
{
    m_headerBlock = headerBlock;
}

void MIMEDecoder::setMessagePath(const QString &path)
{
    m_path = path;
}

bool MIMEDecoder::decode(ErrorPtr *error)
{
    ensureGMime();
    for (const Part &part : std::as_const(m_parts)) {
        if (!part.taken && !part.filePath.isEmpty())
            QFile::remove(part.filePath);
    }
    m_parts.clear();
    m_decodedHeaders.clear();

    GObjectHolder<GMimeStream> body(g_mime_stream_fs_open(QFile::encodeName(m_path).constData(), O_RDONLY, 0, nullptr));
    if (m_path.isEmpty() || !body.object) {
        setError(error, makeError(ErrorDomain, CannotReadMessage, QStringLiteral("The message file cannot be read.")));
        return false;
    }
    // The parser reads one stream made of the header block, if set, and then the file. Without a
    // block the file must begin with its own headers.
    GObjectHolder<GMimeStream> input(g_mime_stream_cat_new());
    if (!m_headerBlock.isEmpty()) {
        QByteArray headers = m_headerBlock;
        // The block's own line ends are cut so that it ends in exactly one blank line, which tells
        // the parser where the body starts.
        while (headers.endsWith('\n') || headers.endsWith('\r'))
            headers.chop(1);
        headers += "\r\n\r\n";
        GMimeStream *head = g_mime_stream_mem_new_with_buffer(headers.constData(), size_t(headers.size()));
        g_mime_stream_cat_add_source(GMIME_STREAM_CAT(input.object), head);
        g_object_unref(head);
    }
    g_mime_stream_cat_add_source(GMIME_STREAM_CAT(input.object), body.object);

    GObjectHolder<GMimeParser> parser(g_mime_parser_new_with_stream(input.object));
    GObjectHolder<GMimeObject> entity(g_mime_parser_construct_part(parser.object, nullptr));
    if (!entity.object) {
        setError(error, makeError(ErrorDomain, NotMIME, QStringLiteral("The message is not MIME.")));
        return false;
    }
    m_decodedHeaders = crlfHeaderBlock(entity.object);

    // The children are borrowed from entity, which outlives the loop. Only the top level is split:
    // a nested multipart counts as one part, and a message that is no multipart is its own only
    // part.
    QList<GMimeObject *> children;
    if (GMIME_IS_MULTIPART(entity.object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(entity.object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            children.append(g_mime_multipart_get_part(multipart, i));
    } else {
        children.append(entity.object);
    }
    for (GMimeObject *child : std::as_const(children)) {
        Part part;
        part.headers = crlfHeaderBlock(child);
        if (GMIME_IS_PART(child)) {
            const char *name = g_mime_part_get_filename(GMIME_PART(child));
            part.fileName = name ? QString::fromUtf8(name) : QString();
        }
        part.size = writePartFile(child, &part.filePath);
        if (part.size < 0) {
            // The failed part is not in m_parts yet, so its file is removed here; parts saved
            // before it stay listed until the next decode() or the destructor.
            if (!part.filePath.isEmpty())
                QFile::remove(part.filePath);
            setError(error, makeError(ErrorDomain, CannotWritePart, QStringLiteral("A message part cannot be saved.")));
            return false;
        }
        m_parts.append(part);
    }
    return true;
}

QByteArray MIMEDecoder::decodedHeaders() const
{
    return m_decodedHeaders;
}

int MIMEDecoder::partCount() const
{
    return int(m_parts.size());
}

QByteArray MIMEDecoder::partHeaders(int index) const
{
    return index >= 0 && index < m_parts.size() ? m_parts.at(index).headers : QByteArray();
}

QString MIMEDecoder::partFilePath(int index) const
{
    return index >= 0 && index < m_parts.size() ? m_parts.at(index).filePath : QString();
}

QString MIMEDecoder::partFileName(int index) const
{
    return index >= 0 && index < m_parts.size() ? m_parts.at(index).fileName : QString();
}

qint64 MIMEDecoder::partSize(int index) const
{
    return index >= 0 && index < m_parts.size() ? m_parts.at(index).size : 0;
}

// Passes the file to the caller, who must delete it from then on. The part stays in the list, so a
// second call gives the same path.
QString MIMEDecoder::takePartFilePath(int index)
{
    if (index < 0 || index >= m_parts.size())
        return {};
    m_parts[index].taken = true;
    return m_parts.at(index).filePath;
}

} // namespace platform
