#include "KRPreviewRequiredController.h"

#include "KRInterfaceConditions.h"
#include "KRUIBuilder.h"
#include "KRiPadSuggestionUIBuilder.h"
#include "MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

KRPreviewRequiredController::KRPreviewRequiredController()
{
    // Registered before setup() first asks for the builder, so a tablet's content is styled by it
    // from the start.
    registerUIBuilder();
}

void KRPreviewRequiredController::registerUIBuilder()
{
    if (!isPad())
        return;
    MPUIManager::sharedManager().setUIBuilder(
        std::make_shared<KRiPadSuggestionUIBuilder>(), &KRPreviewRequiredController::staticMetaObject);
}

bool KRPreviewRequiredController::isAllowPreview() const
{
    // Before setup() has made the button the answer is false, and asking does not build the
    // screen.
    return m_previewButton && m_previewButton->isEnabled();
}

void KRPreviewRequiredController::setAllowPreview(bool allow)
{
    setup();
    m_previewButton->setEnabled(allow);
}

void KRPreviewRequiredController::setup()
{
    if (m_previewButton)
        return;
    // Called for its effect alone: the view is there before the icon, text and button are put in
    // it.
    view();
    setContentAlignment(KRSuggestionAlignmentCenter);
    setIcon(KRUIBuilder::image(QStringLiteral("generic_document_icon")));
    setText(platform::localizedString(QStringLiteral("cTTLisRelativeFileSize")));
    m_previewButton = new Button(Button::Type::Custom);
    m_previewButton->setTitle(platform::localizedString(QStringLiteral("cPreview")), Control::Normal);
    m_previewButton->titleLabel()->setNumberOfLines(1);
    m_previewButton->setAutoresizingMask(FlexibleTopMargin);
    // The grey style exists only on KRUIBuilder; another kind of builder styles the button its own
    // way.
    const auto uiBuilder = builder();
    if (auto *styled = dynamic_cast<KRUIBuilder *>(uiBuilder.get()))
        styled->setupButton(m_previewButton, KRUIBuilder::ButtonStyleGrey);
    else
        uiBuilder->setupButton(m_previewButton);
    setActionView(m_previewButton);
    layoutViews();
}

void KRPreviewRequiredController::setPreviewTarget(std::function<void()> action)
{
    setup();
    if (action)
        m_previewButton->addTarget([action = std::move(action)](Control *) { action(); }, Control::TouchUpInside);
}

void KRPreviewRequiredController::showInView(View *host)
{
    if (!host)
        return;
    // Sized first and built by viewWillAppear(), so the screen is complete before it enters the
    // host.
    view()->setFrame(host->bounds());
    viewWillAppear(false);
    host->addSubview(view());
    viewDidAppear(false);
}

void KRPreviewRequiredController::dismiss()
{
    viewWillDisappear(false);
    view()->removeFromSuperview();
    viewDidDisappear(false);
}

void KRPreviewRequiredController::viewWillAppear(bool animated)
{
    KRSuggestionViewController::viewWillAppear(animated);
    if (!isPad())
        builder()->setupHolderView(view());
    setup();
}

void KRPreviewRequiredController::setupLabel(Label *label)
{
    if (isPad()) {
        KRSuggestionViewController::setupLabel(label);
        return;
    }
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(builder()->defaultFontOfSize(16));
    label->setTextColor(QColor::fromRgbF(0.55f, 0.55f, 0.55f));
    label->setShadowOffset(QSizeF(0, 1));
}
