#pragma once

#include "KREmailMessageBase.h"

// A message made from a raw header block.
class KRIPWorksEmailMessage : public KREmailMessageBase
{
public:
    explicit KRIPWorksEmailMessage(const QString &headersString);

    const QString &headersString() const { return m_headersString; }
    qint64 size() const { return m_size; }
    void setSize(qint64 size) { m_size = size; }
    // Without tab characters.
    QString subject() const override;

private:
    QString m_headersString;
    qint64 m_size = 0;
};
