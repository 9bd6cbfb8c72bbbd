#pragma once

#include "KREmailAccount.h"

#include "Sources/ui/KRTableViewSectionElement.h"

#include <optional>

class KREmailAccountSectionElement;

// What an element tells its section. Every call is optional.
class KREmailAccountSectionElementDelegate
{
public:
    virtual ~KREmailAccountSectionElementDelegate() = default;
    // Return in the element's field: whether the field may let the focus go; yes when unanswered.
    virtual std::optional<bool> emailAccountSectionElementShouldResignFirstResponder(KREmailAccountSectionElement *)
    {
        return std::nullopt;
    }
    virtual void emailAccountSectionElementDidBecomeFirstResponder(KREmailAccountSectionElement *) { }
    // needReload: the change may alter other rows (the whole screen updates).
    virtual void emailAccountSectionElementDidChange(KREmailAccountSectionElement *, bool) { }
};

// One row that edits a field of the account copy in place.
class KREmailAccountSectionElement : public KRTableViewSectionElement
{
public:
    explicit KREmailAccountSectionElement(KREmailAccountPtr account)
        : m_emailAccount(std::move(account))
    { }

    const KREmailAccountPtr &emailAccount() const { return m_emailAccount; }
    KREmailAccountSectionElementDelegate *delegate() const { return m_delegate; }
    void setDelegate(KREmailAccountSectionElementDelegate *delegate) { m_delegate = delegate; }

    virtual bool isFirstResponder() const { return false; }
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual void resignFirstResponder() { }
    virtual void becomeFirstResponder() { }

protected:
    bool askDelegateShouldResignFirstResponder()
    {
        return m_delegate ? m_delegate->emailAccountSectionElementShouldResignFirstResponder(this).value_or(true)
                          : true;
    }
    void notifyDelegateDidBecomeFirstResponder()
    {
        if (m_delegate)
            m_delegate->emailAccountSectionElementDidBecomeFirstResponder(this);
    }
    void notifyDelegateDidChangeNeedReload(bool needReload)
    {
        if (m_delegate)
            m_delegate->emailAccountSectionElementDidChange(this, needReload);
    }

private:
    KREmailAccountPtr m_emailAccount;
    KREmailAccountSectionElementDelegate *m_delegate = nullptr;
};
