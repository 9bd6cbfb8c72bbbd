/*
 * Matches remembered mailboxes by their account's connection and moves them to and from a keyed
 * archive, under a class name registered during static initialisation.
 */
#include "KREmailBoxItem.h"

#include "platform/KeyedUnarchiver.h"

namespace {

const bool registeredKREmailBoxItem = [] {
    platform::KeyedUnarchiver::registerClass<KREmailBoxItem>(KREmailBoxItem::ArchiveClassName);
    return true;
}();

} // namespace

bool KREmailBoxItem::isEqual(const KREmailBoxItem &other) const
{
    // Identity comes first, so an item without an account still equals itself, though it equals no
    // other item.
    if (this == &other)
        return true;
    return m_emailAccount && other.m_emailAccount && isSameEmailAccount(*m_emailAccount, *other.m_emailAccount);
}

bool KREmailBoxItem::isSameEmailAccount(const KREmailAccount &a, const KREmailAccount &b)
{
    const KREmailAccountBasePtr probe = a.copy();
    if (!probe)
        return false;
    // The copy takes b's password, so the settings comparison below cannot differ by it, and the
    // const a keeps its own.
    probe->setPassword(b.password());
    return probe->isEqualToEmailAccountConnectionSettings(b);
}

void KREmailBoxItem::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeObject(m_emailAccount.get(), QStringLiteral("emailAccount"));
    coder.encodeValue(m_emailBoxID, QStringLiteral("emailBoxID"));
}

std::shared_ptr<KREmailBoxItem> KREmailBoxItem::decode(platform::KeyedUnarchiver &coder)
{
    auto item = std::make_shared<KREmailBoxItem>();
    // The keys must stay the ones encodeWithCoder writes.
    item->m_emailAccount = coder.decodeObjectOfClass<KREmailAccountBase>(QStringLiteral("emailAccount"));
    item->m_emailBoxID = coder.decodeString(QStringLiteral("emailBoxID"));
    // An item without its account can never match one.
    return item->m_emailAccount ? item : nullptr;
}
