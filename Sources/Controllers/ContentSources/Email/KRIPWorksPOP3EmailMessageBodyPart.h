#pragma once

#include "KRIPWorksEmailMessageBodyPart.h"

// A part of a message read over POP3.
class KRIPWorksPOP3EmailMessageBodyPart : public KRIPWorksEmailMessageBodyPart
{
public:
    using KRIPWorksEmailMessageBodyPart::KRIPWorksEmailMessageBodyPart;

    // The message body's name loses its tabs; other parts keep theirs.
    QString encodedFileName() const override;
};
