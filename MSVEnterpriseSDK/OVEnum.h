#pragma once

#include <QtCore/QtGlobal>

#include <memory>

// An enumeration value boxed for a delegate call's argument list.
class OVEnum
{
public:
    explicit OVEnum(qint32 value = 0)
        : m_value(value)
    { }
    static std::shared_ptr<OVEnum> enumWithValue(qint32 value) { return std::make_shared<OVEnum>(value); }

    qint32 value() const { return m_value; }
    void setValue(qint32 value) { m_value = value; }

private:
    qint32 m_value;
};
