#pragma once

#include "KRIPWorksEmailMessageBodyPart.h"

#include <QtCore/QStringList>

class KRIPWorksIMAPEmailMessageBodyPart;
using KRIPWorksIMAPEmailMessageBodyPartPtr = std::shared_ptr<KRIPWorksIMAPEmailMessageBodyPart>;

// A part of the tree the IMAP client builds from a BODYSTRUCTURE; parts are filed under their parent
// by IMAP section number (the parent of 2.1 is 2; the parent of 10.1 is 10, never 1).
class KRIPWorksIMAPEmailMessageBodyPart : public KRIPWorksEmailMessageBodyPart
{
public:
    static KRIPWorksIMAPEmailMessageBodyPartPtr create(const QString &headersString, bool isBody = false);
    using KRIPWorksEmailMessageBodyPart::KRIPWorksEmailMessageBodyPart;

    QStringList partIDComponents() const;
    // Whether the part found its place below this one.
    bool addEmailBodyPart(const KRIPWorksIMAPEmailMessageBodyPartPtr &part);
    // This part, then each child's successors (pre-order).
    QList<KREmailMessageBodyPartBasePtr> successorEmailBodyParts() const;
};
