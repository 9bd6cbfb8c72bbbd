#pragma once

#include "platform/ContactsStore.h"

#include <QtCore/QString>

#include <memory>

// One person of the contacts: a first name and e-mail addresses.
class KRAddressBookRecord
{
public:
    // A new, unsaved person.
    KRAddressBookRecord();
    // Wraps a stored person; null for none.
    static std::shared_ptr<KRAddressBookRecord> recordWithABRecord(const platform::ContactPersonPtr &person);

    platform::ContactPersonPtr ABRecord() const { return m_person; }
    // The record's ID in the contacts; invalid until saved.
    qint32 ID() const { return m_person->recordID(); }

    QString firstName() const;
    // Null removes it.
    void setFirstName(const QString &firstName);
    // The first address; null when there is none.
    QString email() const;
    // Replaces every address by this one under the other label; null removes them.
    void setEmail(const QString &email);

private:
    explicit KRAddressBookRecord(platform::ContactPersonPtr person);

    platform::ContactPersonPtr m_person;
};
