#pragma once

#include "KRClickableAttributedLabel.h"

#include <QtCore/QUrl>

// A clickable label showing a link text, underlined when the builder says so, that opens its
// URL (or, without one, runs its target and action).
class KRLinkLabel : public KRClickableAttributedLabel
{
    Q_OBJECT

public:
    explicit KRLinkLabel(const QRectF &frame = QRectF());

    QString linkText() const { return text(); }
    void setLinkText(const QString &text);
    bool underLined() const { return m_underLined; }
    void setUnderLined(bool underLined);
    QUrl linkURL() const { return m_linkURL; }
    void setLinkURL(const QUrl &url) { m_linkURL = url; }

    // None for a null text.
    std::optional<KRAttributedString> linkStringWithText(const QString &text) const;

    void onClick() override;

private:
    void setUp();

    QUrl m_linkURL;
    bool m_underLined = false;
};
