#include "KRiPadHomeScreenController.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Label.h"

#include <cmath>

std::shared_ptr<platform::ui::ViewController> KRiPadHomeScreenController::homeScreenController()
{
    return std::make_shared<KRiPadHomeScreenController>();
}

void KRiPadHomeScreenController::viewDidLoad()
{
    KRHomeScreenControllerBase::viewDidLoad();
    const auto builder = UIBuilderOrPlain(this);
    view()->setBackgroundColor(builder->lightGreyBackgroundColor());
    m_titleLabel = new platform::ui::Label;
    m_titleLabel->setText(title());
    m_titleLabel->setFont(builder->boldDefaultFontOfSize(28));
    m_titleLabel->setTextColor(builder->greyTextColor());
    m_titleLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    view()->addSubview(m_titleLabel);
}

void KRiPadHomeScreenController::layoutViews()
{
    KRHomeScreenControllerBase::layoutViews();
    if (!m_titleLabel)
        return;
    const QRectF bounds = view()->bounds();
    m_titleLabel->setFrame(QRectF(0, std::round(bounds.height() / 2 - 20), bounds.width(), 40));
}
