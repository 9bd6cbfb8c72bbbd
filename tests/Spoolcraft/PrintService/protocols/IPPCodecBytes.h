#pragma once

#include <QtCore/QByteArray>

// Builds IPP messages byte by byte for the codec tests.
struct IPPBytes
{
    QByteArray bytes;

    IPPBytes &byte(int b)
    {
        bytes.append(char(b));
        return *this;
    }
    IPPBytes &int16(int v) { return byte((v >> 8) & 0xFF).byte(v & 0xFF); }
    IPPBytes &int32(qint64 v)
    {
        return byte(int(v >> 24) & 0xFF).byte(int(v >> 16) & 0xFF).byte(int(v >> 8) & 0xFF).byte(int(v) & 0xFF);
    }
    IPPBytes &raw(const QByteArray &b)
    {
        bytes.append(b);
        return *this;
    }
    IPPBytes &str(const QByteArray &s) { return int16(int(s.size())).raw(s); }
    // version, operation or status, request id
    IPPBytes &header(int major = 1, int minor = 1, int code = 0, int requestId = 1)
    {
        return byte(major).byte(minor).int16(code).int32(requestId);
    }
    // tag, name, value bytes with their length
    IPPBytes &attr(int tag, const QByteArray &name, const QByteArray &value) { return byte(tag).str(name).str(value); }
    IPPBytes &intAttr(const QByteArray &name, qint32 v) { return byte(0x21).str(name).int16(4).int32(v); }
    // A dateTime value (no deciseconds) with its offset from UTC: direction '+' or '-', hours, minutes.
    IPPBytes &dateAttr(const QByteArray &name, int year, int month, int day, int hour, int minute, int second,
        char direction, int offsetHours, int offsetMinutes)
    {
        byte(0x31).str(name).int16(11).int16(year);
        for (int b : { month, day, hour, minute, second, 0, int(direction), offsetHours, offsetMinutes })
            byte(b);
        return *this;
    }
    IPPBytes &operationStart()
    {
        return byte(1).attr(0x47, "attributes-charset", "utf-8").attr(0x48, "attributes-natural-language", "en");
    }
    IPPBytes &end() { return byte(3); }
};
