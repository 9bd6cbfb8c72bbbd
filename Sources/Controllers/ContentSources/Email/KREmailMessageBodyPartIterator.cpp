/*
 * Runs the walk by recursion and reports to the delegate, if there is one. Start and finish of the
 * whole walk are reported even without a root part.
 */
#include "KREmailMessageBodyPartIterator.h"

namespace {
// Part trees come from outside; a nesting deeper than this is not walked further.
constexpr int kEmailPartIteratorMaxDepth = 100;
} // namespace

void KREmailMessageBodyPartIterator::iterate()
{
    if (m_delegate)
        m_delegate->iteratorDidStart(*this);
    if (m_emailMessageBodyPart)
        processPart(m_emailMessageBodyPart, 0);
    if (m_delegate)
        m_delegate->iteratorDidFinish(*this);
}

void KREmailMessageBodyPartIterator::processPart(const KREmailMessageBodyPartBasePtr &part, int depth)
{
    if (!part->isMultipart()) {
        if (m_delegate)
            m_delegate->iteratorDidFindSinglePart(*this, part);
        return;
    }
    // The delegate is asked before the depth is tested. A refused or too deep multipart gets
    // neither a start nor a finish call, so those two stay paired. With the root at depth 0,
    // multiparts are entered down to depth 99.
    const std::optional<bool> enter = m_delegate ? m_delegate->iteratorShouldStartMultipart(*this, part) : std::nullopt;
    if (!enter.value_or(true) || depth >= kEmailPartIteratorMaxDepth)
        return;
    if (m_delegate)
        m_delegate->iteratorDidStartMultipart(*this, part);
    for (const auto &child : part->emailBodyParts()) {
        if (child)
            processPart(child, depth + 1);
    }
    if (m_delegate)
        m_delegate->iteratorDidFinishMultipart(*this, part);
}
