/*
 * An abstract view of one mail message, through which screens read it without knowing how it was
 * fetched or parsed. The getters are pure virtual, while the two representation calls answer null
 * unless a subclass overrides them. Body, attachments and inline images come as shared pointers.
 */
#pragma once

#include "KREmailMessageRepresentation.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

class KREmailBox;
class KREmailMessageBodyPartBase;
using KREmailMessageBodyPartBasePtr = std::shared_ptr<KREmailMessageBodyPartBase>;

// A message as the screens see it.
class KREmailMessage
{
public:
    virtual ~KREmailMessage() = default;
    virtual QString receiverAddress() const = 0;
    virtual QString senderName() const = 0;
    virtual QString senderAddress() const = 0;
    virtual QString subject() const = 0;
    virtual QDateTime date() const = 0;
    virtual KREmailMessageBodyPartBasePtr body() const = 0;
    virtual QSet<QString> contentMIMETypes() const = 0;
    virtual QList<KREmailMessageBodyPartBasePtr> attachments() const = 0;
    virtual QList<KREmailMessageBodyPartBasePtr> inlineImages() const = 0;
    virtual quint64 index() const = 0;
    virtual QString ID() const = 0;
    // A raw pointer without ownership: a caller that keeps it has to make sure that the box
    // outlives its use.
    virtual KREmailBox *emailBox() const = 0;
    virtual bool didLoadBody() const = 0;
    virtual bool isSeen() const = 0;
    virtual void setSeen(bool seen) = 0;
    virtual KREmailMessageRepresentationPtr representationWithMIMEType(const QString &) { return nullptr; }
    virtual KREmailMessageRepresentationPtr representation() { return nullptr; }
};
