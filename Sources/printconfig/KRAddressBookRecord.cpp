/*
 * Wraps a shared contact person, so setters change that person directly and KRAddressBook does the
 * saving.
 */
#include "KRAddressBookRecord.h"

KRAddressBookRecord::KRAddressBookRecord()
    : m_person(std::make_shared<platform::ContactPerson>())
{ }

// Does not check for null; recordWithABRecord() does so first, because the accessors dereference
// the person unconditionally.
KRAddressBookRecord::KRAddressBookRecord(platform::ContactPersonPtr person)
    : m_person(std::move(person))
{ }

std::shared_ptr<KRAddressBookRecord> KRAddressBookRecord::recordWithABRecord(const platform::ContactPersonPtr &person)
{
    if (!person)
        return nullptr;
    // std::make_shared cannot reach the private constructor.
    return std::shared_ptr<KRAddressBookRecord>(new KRAddressBookRecord(person));
}

QString KRAddressBookRecord::firstName() const
{
    const QString name = m_person->firstName();
    return name.isEmpty() ? QString() : name;
}

void KRAddressBookRecord::setFirstName(const QString &firstName)
{
    m_person->setFirstName(firstName.isNull() ? QString() : firstName);
}

QString KRAddressBookRecord::email() const
{
    const auto emails = m_person->emails();
    return emails.isEmpty() ? QString() : emails.first().value;
}

void KRAddressBookRecord::setEmail(const QString &email)
{
    // Only a null string clears the addresses; an empty but non-null one is stored as an address.
    if (email.isNull())
        m_person->setEmails({});
    else
        m_person->setEmails({ { platform::ContactsStore::OtherLabel, email } });
}
