#pragma once

#include "OVDisclaimer.h"

#include <QtCore/QUrl>

#include <memory>

// One terms-of-use text of a print-location directory.
class KRMSVDisclaimer
{
public:
    using Ptr = std::shared_ptr<KRMSVDisclaimer>;

    explicit KRMSVDisclaimer(std::shared_ptr<OVDisclaimer> disclaimer);

    QString text() const;
    QString title() const;
    QString linkText() const;
    // Empty without a link; a link without scheme or host is read as "http://" and the link.
    QUrl linkURL() const;
    const std::shared_ptr<OVDisclaimer> &disclaimer() const { return m_disclaimer; }

private:
    std::shared_ptr<OVDisclaimer> m_disclaimer;
};
