/*
 * The read-only face of one MIME part: its type, name, size, load state and local file. Only
 * preview is non-const, which lets an implementation keep the text once it has worked it out.
 */
#pragma once

#include "documents/Types/KRUTI.h"
#include "foundation/KRFile.h"

#include <QtCore/QString>

// A MIME part of a message as the screens see it.
class KREmailMessageBodyPart
{
public:
    virtual ~KREmailMessageBodyPart() = default;
    virtual unsigned int documentType() const = 0;
    virtual bool isAttachment() const = 0;
    virtual bool isInline() const = 0;
    virtual bool isImage() const = 0;
    virtual QString fileName() const = 0;
    virtual qint64 size() const = 0;
    virtual bool isLoaded() const = 0;
    virtual KRFilePtr file() const = 0;
    virtual QString contentType() const = 0;
    virtual QString partID() const = 0;
    virtual QString preview() = 0;
    virtual KRUTIPtr UTI() const = 0;
};
