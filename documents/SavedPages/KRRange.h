#pragma once

#include <QtCore/QString>

#include <limits>

// A location and a length in UTF-16 code units of a page's text.
struct KRRange
{
    static constexpr quint64 NotFound = quint64(std::numeric_limits<qint64>::max());
    quint64 location = 0;
    quint64 length = 0;

    static KRRange rangeWithLocation(quint64 location, quint64 length) { return { location, length }; }
    QString description() const
    {
        return QStringLiteral("<KRRange> >>> location=%1, length=%2").arg(location).arg(length);
    }
};
