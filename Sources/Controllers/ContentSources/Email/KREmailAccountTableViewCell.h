#pragma once

#include "KREmailAccount.h"

#include "Sources/ui/KRTableViewCell.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

namespace platform::ui {
class Label;
}

// A row of the accounts list: the service's thumbnail, the description as name and information
// views on the right, laid out so that the name and the information never overlap.
class KREmailAccountTableViewCell : public KRTableViewCell
{
    Q_OBJECT

public:
    static constexpr qreal Inset = 8;
    static constexpr qreal ThumbnailSide = 29;

    explicit KREmailAccountTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = QString());

    void setup() override;

    platform::ui::Label *nameLabel() const { return m_nameLabel; }
    platform::ui::View *thumbnailView() const { return m_thumbnailView; }
    void setThumbnailView(platform::ui::View *view);
    QList<platform::ui::View *> informationViews() const;
    void setInformationViews(const QList<platform::ui::View *> &views);

    platform::ui::Label *addressLabel() const;
    void updateWithEmailAccount(const KREmailAccount &account);

    void layoutSubviews() override;

protected:
    // The thumbnail of the account as an image view; null when there is no image.
    platform::ui::View *thumbnailImageView(const KREmailAccount &account, bool isActive) const;

private:
    void layoutAccountSubviews();

    platform::ui::Label *m_nameLabel = nullptr;
    QPointer<platform::ui::View> m_thumbnailView;
    QList<QPointer<platform::ui::View>> m_informationViews;
};
