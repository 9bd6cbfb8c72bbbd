/*
 * Declares a walker over a tree of body parts and the callbacks through which it reports. A user
 * creates it with the root part, sets a delegate and calls iterate, which has made its callbacks
 * by the time it returns. The iterator shares ownership of the root, but the delegate is a raw
 * pointer that must stay valid during the walk.
 */
#pragma once

#include "KREmailMessageBodyPartBase.h"
#include "platform/Error.h"

class KREmailMessageBodyPartIterator;

// What a walk over a part tree reports; every method is optional.
class KREmailMessageBodyPartIteratorDelegate
{
public:
    virtual ~KREmailMessageBodyPartIteratorDelegate() = default;
    virtual void iteratorDidStart(KREmailMessageBodyPartIterator &) { }
    // Nothing (not answered) counts as yes.
    virtual std::optional<bool> iteratorShouldStartMultipart(
        KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &)
    {
        return std::nullopt;
    }
    // Sent only for a multipart that is entered, and matched by iteratorDidFinishMultipart after
    // its children, so a delegate can track nesting with a stack.
    virtual void iteratorDidStartMultipart(KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &) { }
    virtual void iteratorDidFindSinglePart(KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &) { }
    virtual void iteratorDidFinishMultipart(KREmailMessageBodyPartIterator &, const KREmailMessageBodyPartBasePtr &) { }
    virtual void iteratorDidFailWithError(KREmailMessageBodyPartIterator &, const platform::ErrorPtr &) { }
    virtual void iteratorDidFinish(KREmailMessageBodyPartIterator &) { }
};

// Walks a part tree depth first, children in order.
class KREmailMessageBodyPartIterator
{
public:
    explicit KREmailMessageBodyPartIterator(const KREmailMessageBodyPartBasePtr &part)
        : m_emailMessageBodyPart(part)
    { }

    const KREmailMessageBodyPartBasePtr &emailMessageBodyPart() const { return m_emailMessageBodyPart; }
    KREmailMessageBodyPartIteratorDelegate *delegate() const { return m_delegate; }
    void setDelegate(KREmailMessageBodyPartIteratorDelegate *delegate) { m_delegate = delegate; }

    void iterate();

private:
    // The part must not be null; iterate and the recursion both test before calling.
    void processPart(const KREmailMessageBodyPartBasePtr &part, int depth);

    KREmailMessageBodyPartBasePtr m_emailMessageBodyPart;
    KREmailMessageBodyPartIteratorDelegate *m_delegate = nullptr;
};
