/*
 * Builds BER elements front to back. A header states the length of its content, so integers,
 * strings and OIDs are first turned into a separate byte array and then passed to the typed
 * appendData, which writes header and content together. Values are checked before m_data is
 * touched. To nest elements, callers fill one encoder and append its data to another.
 */
#include "GBSNMPEncoder.h"

#include <QtCore/QStringList>

namespace {

void appendBase128(QByteArray &out, quint64 value)
{
    // Ten groups of seven bits hold any 64-bit value. They are gathered lowest first and written
    // highest first, with the top bit set on all but the last: 840 is 6 * 128 + 72 and gives 86
    // 48.
    char groups[10];
    int count = 0;
    do {
        groups[count++] = char(value & 0x7F);
        value >>= 7;
    } while (value);
    while (count > 1)
        out.append(char(groups[--count] | 0x80));
    out.append(groups[0]);
}

bool parseArc(const QString &text, quint64 *arc)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum, so the range check
    // can wait until the end.
    if (text.isEmpty() || text.size() > 10)
        return false;
    quint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + quint64(c.unicode() - u'0');
    }
    if (value > 0xFFFFFFFFull)
        return false;
    *arc = value;
    return true;
}

} // namespace

bool GBSNMPEncoder::encodeHeaderOfType(quint8 type, int length)
{
    if (length < 0 || length > MaximumLength)
        return false;
    m_data.append(char(type));
    // Below 128 the length is its own byte; 200 becomes 81 C8 and 300 becomes 82 01 2C.
    if (length < 0x80) {
        m_data.append(char(length));
    } else if (length <= 0xFF) {
        m_data.append(char(0x81));
        m_data.append(char(length));
    } else {
        m_data.append(char(0x82));
        m_data.append(char(length >> 8));
        m_data.append(char(length & 0xFF));
    }
    return true;
}

bool GBSNMPEncoder::appendData(const QByteArray &data, quint8 type)
{
    // The size is capped at one past the limit before it is narrowed to int, so an oversized array
    // is still refused.
    if (!encodeHeaderOfType(type, int(qMin<qsizetype>(data.size(), MaximumLength + 1))))
        return false;
    m_data.append(data);
    return true;
}

bool GBSNMPEncoder::encodeIntValue(qint64 value, quint8 type)
{
    const bool isUnsigned = type == GBSNMPTag::Counter32 || type == GBSNMPTag::Gauge32 || type == GBSNMPTag::TimeTicks;
    if (isUnsigned ? (value < 0 || value > 0xFFFFFFFFll) : (value < INT32_MIN || value > INT32_MAX))
        return false;
    // Drop leading bytes while the top nine bits of what remains are all zeros or all ones.
    int length = 8;
    // For 128 this stops at two bytes, 00 80, because 80 alone would read back as -128.
    while (length > 1) {
        const qint64 top = value >> ((length - 1) * 8 - 1);
        if (top != 0 && top != -1)
            break;
        --length;
    }
    QByteArray content;
    for (int i = length - 1; i >= 0; --i)
        content.append(char((value >> (i * 8)) & 0xFF));
    return appendData(content, type);
}

bool GBSNMPEncoder::encodeStringValue(const QString &value, quint8 type)
{
    for (const QChar c : value) {
        if (c.unicode() > 0x7F)
            return appendData(QByteArray(), type);
    }
    return appendData(value.toLatin1(), type);
}

QByteArray GBSNMPEncoder::OIDContent(const QString &oid)
{
    if (oid.isNull())
        return {};
    QString text = oid;
    if (text.startsWith(u'.'))
        text.remove(0, 1);
    // Without a dot there is no pair of arcs to combine: the content is the single byte 0.
    if (!text.contains(u'.'))
        return QByteArray(1, '\0');
    const QStringList pieces = text.split(u'.');
    if (pieces.size() > 128)
        return {};
    QList<quint64> arcs;
    for (const QString &piece : pieces) {
        quint64 arc = 0;
        if (!parseArc(piece, &arc))
            return {};
        arcs.append(arc);
    }
    // Under 0 or 1 the second arc must stay below 40, or the pair would be ambiguous: 1.40 would
    // combine to 80, which also stands for 2.0.
    if (arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40))
        return {};
    QByteArray content;
    appendBase128(content, arcs[0] * 40 + arcs[1]);
    for (int i = 2; i < arcs.size(); ++i)
        appendBase128(content, arcs[i]);
    return content;
}

bool GBSNMPEncoder::encodeOIDValue(const QString &oid, quint8 type)
{
    const QByteArray content = OIDContent(oid);
    // Valid text gives at least one content byte, so empty content can stand for failure.
    if (content.isEmpty())
        return false;
    return appendData(content, type);
}

bool GBSNMPEncoder::encodeNulValueOfType(quint8 type)
{
    return encodeHeaderOfType(type, 0);
}
