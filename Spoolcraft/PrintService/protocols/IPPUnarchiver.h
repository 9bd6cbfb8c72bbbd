#pragma once

#include "IPPArchiver.h"
#include "IPPBytesReader.h"
#include "IPPValue.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>

#include <memory>

class IPPAttribute;
class IPPAttributeGroup;
using IPPAttributePtr = std::shared_ptr<IPPAttribute>;
using IPPAttributeGroupPtr = std::shared_ptr<IPPAttributeGroup>;

// Reads the IPP binary form from a bytes reader. Every read checks the count it gets; a short read,
// a negative length or a value that does not fit its syntax raises IPPCodingError, which the
// message's decoding entry points turn into "no message".
class IPPUnarchiver
{
public:
    // Collections nest through recursion; deeper input is refused rather than risking the stack.
    static constexpr int MaxCollectionDepth = 32;

    explicit IPPUnarchiver(std::unique_ptr<IPPBytesReader> reader);

    IPPBytesReader *reader() const { return m_reader.get(); }

    int currentTag() const { return m_currentTag; }
    void setCurrentTag(int tag) { m_currentTag = tag; }
    bool isAtEnd() const { return m_currentTag == 3; }

    const platform::StringEncoding &naturalLanguageEncoding() const { return m_naturalLanguageEncoding; }
    void setNaturalLanguageEncoding(const platform::StringEncoding &encoding) { m_naturalLanguageEncoding = encoding; }
    void installCharsetArrived(const QString &charset);

    // Exactly `length` bytes into the cache buffer, or IPPCodingError.
    QByteArrayView readData(qsizetype length);

    qint8 ipp_decodeByte();
    qint16 ipp_decodeInt16();
    qint32 ipp_decodeInt32();
    // A 2-byte length and that many bytes. The bytes stay valid until the next read.
    QByteArrayView decodeBytesWithReturnedLength(qint16 *length = nullptr);
    // A null string when the length is 0 or the bytes are not valid in the encoding.
    QString ipp_decodeStringUsingEncoding(const platform::StringEncoding &encoding);
    QString ipp_decodeNaturalLanguageString();
    QString ipp_decodeASCIIString() { return ipp_decodeStringUsingEncoding(platform::StringEncoding::ascii()); }
    QString ipp_decodeOctetString() { return ipp_decodeStringUsingEncoding(platform::StringEncoding::utf8()); }
    int decodeIPPTag();

    IPPValuePtr decodeIPPValue();
    IPPAttributePtr decodeIPPAttribute();
    // The groups up to the end-of-attributes tag; raises IPPCodingError for malformed bytes.
    QList<IPPAttributeGroupPtr> decodeIPPGroups();

    // Guards the nesting of collections.
    void enterCollection();
    void leaveCollection() { --m_depth; }

private:
    std::unique_ptr<IPPBytesReader> m_reader;
    QByteArray m_cacheBuffer;
    int m_currentTag = 0;
    int m_depth = 0;
    platform::StringEncoding m_naturalLanguageEncoding = platform::StringEncoding::utf8();
};
