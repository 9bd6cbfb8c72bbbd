#pragma once

#include "KREmailAccountBase.h"

class KREmailBoxItem;
using KREmailBoxItemPtr = std::shared_ptr<KREmailBoxItem>;

// One remembered mailbox of an account.
class KREmailBoxItem : public platform::Coding
{
public:
    static inline const QString ArchiveClassName = QStringLiteral("KREmailBoxItem");

    KREmailBoxItem() = default;
    KREmailBoxItem(KREmailAccountBasePtr account, QString boxID)
        : m_emailAccount(std::move(account))
        , m_emailBoxID(std::move(boxID))
    { }

    KREmailAccountBasePtr emailAccount() const { return m_emailAccount; }
    void setEmailAccount(const KREmailAccountBasePtr &account) { m_emailAccount = account; }
    QString emailBoxID() const { return m_emailBoxID; }
    void setEmailBoxID(const QString &ID) { m_emailBoxID = ID; }

    // The same account connection; the mailbox is not compared, so a list holds one item per account.
    bool isEqual(const KREmailBoxItem &other) const;
    // The same connection settings but for the password: an account stays itself when its
    // password changes.
    static bool isSameEmailAccount(const KREmailAccount &a, const KREmailAccount &b);

    QString archiveClassName() const override { return ArchiveClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    static std::shared_ptr<KREmailBoxItem> decode(platform::KeyedUnarchiver &coder);

private:
    KREmailAccountBasePtr m_emailAccount;
    QString m_emailBoxID;
};
