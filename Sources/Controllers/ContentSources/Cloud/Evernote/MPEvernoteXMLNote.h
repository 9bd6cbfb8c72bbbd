#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

struct _xmlDoc;
struct _xmlNode;
struct _xmlXPathContext;

// A note's markup turned into a web page: the root renamed "html", a content-type "meta" element
// first, and image elements pointed at files written beside the page. Used inside one rendering.
class MPEvernoteXMLNote
{
public:
    // Null when the markup does not parse.
    static std::unique_ptr<MPEvernoteXMLNote> noteWithXMLString(const QString &markup);
    ~MPEvernoteXMLNote();
    MPEvernoteXMLNote(const MPEvernoteXMLNote &) = delete;
    MPEvernoteXMLNote &operator=(const MPEvernoteXMLNote &) = delete;

    // The media element of that body hash becomes an "img" whose "src" is the reference; its other
    // attributes stay. Nothing changes when no element has the hash.
    void replaceMedia(const QByteArray &hash, const QString &reference);
    // The root element, indented, without an XML declaration; null when it cannot be written.
    QString XMLString() const;
    // The first media element in document order whose "hash" text decodes to the hash.
    _xmlNode *xmlNodeForHashKey(const QByteArray &hash);
    _xmlXPathContext *xPath();

    // Longest hash a media element is compared by, in bytes.
    static constexpr qsizetype MaximumHashBytes = 128;
    // The hash text decoded by digit pairs: at most MaximumHashBytes bytes, never past the text's
    // end (an unpaired last digit counts as the high half of a byte).
    static QByteArray decodeHashText(const QByteArray &text);

private:
    explicit MPEvernoteXMLNote(_xmlDoc *doc);
    void adjustNote();

    _xmlDoc *m_doc = nullptr;
    _xmlXPathContext *m_xPath = nullptr;
};
