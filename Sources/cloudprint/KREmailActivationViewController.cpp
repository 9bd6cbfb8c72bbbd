/*
 * Builds the phone layout of the e-mail step by adding two text labels and a privacy link to the
 * scroll view that the base class provides. The views are created in loadView, given texts and
 * fonts in viewDidLoad, and passed through setupLabel each time the screen is about to appear, so
 * the base implementation has to run first in each stage. A tap on the link travels through the
 * stored action to privacy, which opens the configured address.
 */
#include "KREmailActivationViewController.h"

#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "foundation/GBInfoDictionaryExtension.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

using namespace platform::ui;
using platform::localizedString;

KREmailActivationViewController::KREmailActivationViewController() = default;

void KREmailActivationViewController::loadView()
{
    KREmailActivationBaseViewController::loadView();
    // Frames come from the width at load time: a 320 wide scroll view gives labels 280 wide with
    // 20 on each side. The flexible width mask lets them follow later resizing.
    const qreal width = scrollView()->frame().width();
    const auto makeLabel = [&](qreal top) {
        auto *label = new Label(QRectF(20, top, width - 40, 20));
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setAutoresizingMask(FlexibleWidth);
        scrollView()->addSubview(label);
        return label;
    };
    m_confirmationLabel = makeLabel(108);
    m_reviewingAndPrintingLabel = makeLabel(140);
    m_privacyLinkLabel = new KRLinkLabel(QRectF(20, 172, width - 40, 20));
    m_privacyLinkLabel->setAutoresizingMask(FlexibleWidth);
    scrollView()->addSubview(m_privacyLinkLabel);
}

void KREmailActivationViewController::viewDidLoad()
{
    KREmailActivationBaseViewController::viewDidLoad();
    setTitle(localizedString(QStringLiteral("cActivate")));
    // Without a builder the labels keep their own fonts; the texts below are set either way.
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this)) {
        instructionLabel()->setFont(builder->boldDefaultFontOfSize(14));
        m_confirmationLabel->setFont(builder->defaultFontOfSize(14));
        m_reviewingAndPrintingLabel->setFont(builder->defaultFontOfSize(14));
        builder->setupDescriptionLabel(m_confirmationLabel);
        builder->setupDescriptionLabel(m_reviewingAndPrintingLabel);
    }
    m_confirmationLabel->setText(localizedString(QStringLiteral("cEnterSameEmailForOVC")));
    m_reviewingAndPrintingLabel->setText(localizedString(QStringLiteral("cTermsOfServiceDescription")));
    // The label keeps the action, so the action holds a guarded pointer, which turns null if this
    // controller is destroyed first.
    QPointer<KREmailActivationViewController> guard(this);
    setupLinkLabel(m_privacyLinkLabel, localizedString(QStringLiteral("cNQOnlinePrivacyStatement")), [guard] {
        if (guard)
            guard->privacy();
    });
    // The tablet subclass also runs this method, but skips these greys and keeps the colours set
    // up before.
    if (platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Phone) {
        instructionLabel()->setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2));
        m_confirmationLabel->setTextColor(QColor::fromRgbF(0.55, 0.55, 0.55));
        m_reviewingAndPrintingLabel->setTextColor(QColor::fromRgbF(0.55, 0.55, 0.55));
    }
}

void KREmailActivationViewController::viewWillAppear(bool animated)
{
    KREmailActivationBaseViewController::viewWillAppear(animated);
    setupNavigationButtons();
    setupLabel(m_confirmationLabel);
    setupLabel(m_reviewingAndPrintingLabel);
    setupLabel(m_privacyLinkLabel);
}

void KREmailActivationViewController::setupLinkLabel(
    KRLinkLabel *label, const QString &text, std::function<void()> action)
{
    if (!label)
        return;
    label->setLinkText(text);
    label->setTarget(this);
    // The label argument is ignored. The check matters because calling an empty std::function
    // throws.
    label->setAction([action = std::move(action)](KRClickableAttributedLabel *) {
        if (action)
            action();
    });
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        label->setFont(builder->defaultFontOfSize(14));
}

void KREmailActivationViewController::privacy()
{
    // A missing or malformed address makes the tap do nothing.
    const QUrl address = GBInfoDictionaryExtension::gb_privacyStatementURL();
    if (address.isValid() && !address.isEmpty())
        platform::ui::Application::shared().openURL(address);
}
