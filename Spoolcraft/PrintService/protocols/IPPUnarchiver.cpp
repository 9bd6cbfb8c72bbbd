/*
 * Turns the IPP binary form into attribute groups, reading strictly forward from the bytes reader.
 * decodeIPPGroups drives the work: it reads a tag, then either opens a group or decodes an
 * attribute, whose value class is chosen by that tag and reads its own bytes through this object.
 * The current tag, the charset and the one read buffer are shared by these steps, so a tag must be
 * read before its value, and bytes must be used or copied before the next read.
 */
#include "IPPUnarchiver.h"

#include "IPPAttribute.h"
#include "IPPAttributeGroup.h"

IPPUnarchiver::IPPUnarchiver(std::unique_ptr<IPPBytesReader> reader)
    : m_reader(std::move(reader))
{ }

void IPPUnarchiver::installCharsetArrived(const QString &charset)
{
    const auto encoding = platform::StringEncoding::fromIANACharsetName(charset);
    // An unknown charset name falls back to UTF-8, so the natural-language encoding stays usable.
    m_naturalLanguageEncoding = encoding.isValid() ? encoding : platform::StringEncoding::utf8();
}

QByteArrayView IPPUnarchiver::readData(qsizetype length)
{
    if (length <= 0)
        return {};
    // The buffer only grows and is shared by all reads, so the view returned below is overwritten
    // by the next call.
    if (m_cacheBuffer.size() < length)
        m_cacheBuffer.resize(length);
    // A missing reader counts as -1 bytes and fails the same check as a short read.
    const qint64 count = m_reader ? m_reader->readData(m_cacheBuffer.data(), length) : -1;
    if (count != length)
        throw IPPCodingError(IPPCodingError::InvalidArchive,
            QStringLiteral("Unexpected bytes read: %1 while requested: %2").arg(count).arg(length));
    return QByteArrayView(m_cacheBuffer.constData(), length);
}

qint8 IPPUnarchiver::ipp_decodeByte()
{
    return qint8(readData(1).at(0));
}

qint16 IPPUnarchiver::ipp_decodeInt16()
{
    const QByteArrayView bytes = readData(2);
    // Big-endian; going through quint8 keeps a byte of 0x80 or more from being sign-extended over
    // the other. 0x01 0x2C gives 300.
    return qint16(quint16(quint8(bytes.at(0))) << 8 | quint8(bytes.at(1)));
}

qint32 IPPUnarchiver::ipp_decodeInt32()
{
    const QByteArrayView bytes = readData(4);
    // Accumulated unsigned so the shifts are well defined; four bytes of 0xFF end up as -1.
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | quint8(bytes.at(i));
    return qint32(value);
}

QByteArrayView IPPUnarchiver::decodeBytesWithReturnedLength(qint16 *lengthOut)
{
    const qint16 length = ipp_decodeInt16();
    // Handed out before the check, so the caller's variable is set even when a negative length
    // raises.
    if (lengthOut)
        *lengthOut = length;
    if (length < 0)
        throw IPPCodingError(IPPCodingError::InvalidArchive,
            QStringLiteral("Unexpected length decoded - it could not be more then 65535decoded: %1").arg(length));
    if (length == 0)
        return {};
    return readData(length);
}

QString IPPUnarchiver::ipp_decodeStringUsingEncoding(const platform::StringEncoding &encoding)
{
    const QByteArrayView bytes = decodeBytesWithReturnedLength();
    if (bytes.isEmpty())
        return {};
    const auto text = encoding.decode(bytes.toByteArray());
    return text ? *text : QString();
}

QString IPPUnarchiver::ipp_decodeNaturalLanguageString()
{
    const QString text = ipp_decodeStringUsingEncoding(m_naturalLanguageEncoding);
    // Null becomes empty here, so a natural-language value holds a string even when nothing
    // readable arrived.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

int IPPUnarchiver::decodeIPPTag()
{
    // Remembered because the name stands between tag and value; decodeIPPValue picks the class
    // from it later.
    m_currentTag = ipp_decodeByte();
    return m_currentTag;
}

IPPValuePtr IPPUnarchiver::decodeIPPValue()
{
    const std::shared_ptr<IPPValue> value = IPPValue::classForIPPTag(m_currentTag).make();
    value->decodeIPP(*this);
    return value;
}

IPPAttributePtr IPPUnarchiver::decodeIPPAttribute()
{
    // A name length of 0 gives a null name, the mark of a further value for the attribute before
    // it.
    const QString name = ipp_decodeASCIIString();
    IPPValuePtr value = decodeIPPValue();
    return IPPAttribute::attributeWithValue(std::move(value), name);
}

void IPPUnarchiver::enterCollection()
{
    // The 33rd level is refused, and the count is taken back so that it still matches the levels
    // really entered.
    if (++m_depth > MaxCollectionDepth) {
        --m_depth;
        throw IPPCodingError(IPPCodingError::Range, QStringLiteral("Collections nested too deeply"));
    }
}

QList<IPPAttributeGroupPtr> IPPUnarchiver::decodeIPPGroups()
{
    QList<IPPAttributeGroupPtr> groups;
    IPPAttributeGroupPtr current;
    IPPAttributePtr lastNamed;
    QList<IPPValuePtr> pending;
    const auto foldPending = [&] {
        if (pending.isEmpty())
            return;
        // Further values before any named attribute have nothing to belong to.
        if (!lastNamed)
            throw IPPCodingError(IPPCodingError::InvalidArchive, QStringLiteral("Value without attribute"));
        // The attribute's first value goes in front, so values 1, 2, 3 read from the stream become
        // one array in that order.
        pending.prepend(lastNamed->value());
        lastNamed->setValue(std::make_shared<IPPArray>(pending));
        pending.clear();
    };
    for (;;) {
        const int tag = decodeIPPTag();
        if (tag == 3)
            break;
        if (tag == 0)
            continue;
        if (tag > 7) {
            IPPAttributePtr attribute = decodeIPPAttribute();
            if (!attribute->name().isEmpty()) {
                foldPending();
                if (current)
                    current->addAttribute(attribute);
                lastNamed = attribute;
            } else {
                pending.append(attribute->value());
            }
            continue;
        }
        // A new group tag means the operation group is complete, so its charset can take effect
        // for the groups that follow.
        if (current && current->tag() == IPPOperationGroup::kIPPTag) {
            const QVariant charset = current->attributeValueForKey(QStringLiteral("attributes-charset"));
            if (charset.typeId() == QMetaType::QString)
                installCharsetArrived(charset.toString());
        }
        current = IPPAttributeGroup::classForIPPTag(tag).make();
        groups.append(current);
    }
    // The last attribute has no successor to trigger the folding, so its further values are joined
    // here.
    if (!pending.isEmpty() && lastNamed)
        foldPending();
    return groups;
}
