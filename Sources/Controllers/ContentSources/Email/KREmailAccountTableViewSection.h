#pragma once

#include "KREmailAccountSectionElement.h"

#include "Sources/ui/KRTableViewSection.h"

#include <optional>

class KREmailAccountTableViewSection;

// What an account section asks of the screen, beside the section delegate's calls. Optional.
class KREmailAccountTableViewSectionDelegate
{
public:
    virtual ~KREmailAccountTableViewSectionDelegate() = default;
    // Return in the section's last field that takes the focus: whether the field may let it go.
    virtual std::optional<bool> emailAccountTableViewSectionShouldResignFirstResponder(KREmailAccountTableViewSection *)
    {
        return std::nullopt;
    }
    virtual void emailAccountTableViewSectionDidBecomeFirstResponder(KREmailAccountTableViewSection *, quint64) { }
};

// A section of elements over one account copy, handing the focus from field to field.
class KREmailAccountTableViewSection : public KRTableViewSection, public KREmailAccountSectionElementDelegate
{
    Q_OBJECT

public:
    explicit KREmailAccountTableViewSection(KREmailAccountPtr account);
    ~KREmailAccountTableViewSection() override;

    const KREmailAccountPtr &emailAccount() const { return m_emailAccount; }

    virtual QList<std::shared_ptr<KREmailAccountSectionElement>> elements();
    // The section becomes the delegate of the new elements and stops being the old ones'.
    void setElements(const QList<std::shared_ptr<KREmailAccountSectionElement>> &elements);

    // The narrower view of the section's delegate (the screen); null when it is not one.
    KREmailAccountTableViewSectionDelegate *emailDelegate() const;

    quint64 numberOfRows() const override;
    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    void updateAnimated(bool animated) override;

    bool isFirstResponder();
    bool canBecomeFirstResponder();
    void resignFirstResponder();
    void becomeFirstResponder();
    // Null when no later element takes the focus.
    std::shared_ptr<KREmailAccountSectionElement> responderSectionElementAfterElement(
        const KREmailAccountSectionElement *element);

    std::optional<bool> emailAccountSectionElementShouldResignFirstResponder(
        KREmailAccountSectionElement *element) override;
    void emailAccountSectionElementDidBecomeFirstResponder(KREmailAccountSectionElement *element) override;
    void emailAccountSectionElementDidChange(KREmailAccountSectionElement *element, bool needReload) override;

protected:
    qint64 indexOfElement(const KREmailAccountSectionElement *element);
    const QList<std::shared_ptr<KREmailAccountSectionElement>> &storedElements() const { return m_elements; }
    bool hasElements() const { return m_elementsSet; }

private:
    KREmailAccountPtr m_emailAccount;
    QList<std::shared_ptr<KREmailAccountSectionElement>> m_elements;
    bool m_elementsSet = false;
};
