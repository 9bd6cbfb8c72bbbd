/*
 * Drives the two rounds of typing a new PIN, with onChangePin() taking the digits typed so far.
 * The first full PIN is kept in m_pin and m_validating is set, then a fresh view slides in for the
 * second round. An equal second PIN goes to the delegate, and a different one clears the state and
 * begins again at the first round.
 */
#include "KRSetupPinViewController.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"

void KRSetupPinViewController::viewDidLoad()
{
    KRPinViewController::viewDidLoad();
    showTitle(QStringLiteral("cTypePassword"), false);
}

void KRSetupPinViewController::reset()
{
    KRPinViewController::reset();
    m_validating = false;
    m_pin.clear();
    showTitle(QStringLiteral("cTypePassword"), false);
}

void KRSetupPinViewController::showTitle(const QString &key, bool error)
{
    pinView()->setText(platform::localizedString(key));
    pinView()->setTextColor(error ? errorTextColor() : normalTextColor());
}

void KRSetupPinViewController::onChangePin(const QString &pin)
{
    if (unsigned(pin.size()) < pinView()->pinLength()) {
        showTitle(m_validating ? QStringLiteral("cConfirmPassword") : QStringLiteral("cTypePassword"), false);
        return;
    }
    if (!m_validating) {
        m_validating = true;
        m_pin = pin;
        slideInConfirmation();
        return;
    }
    // With four digits, 1234 then 1234 is handed over; 1234 then 1243 falls through to the restart
    // below.
    if (pin == m_pin) {
        if (auto *setupDelegate = dynamic_cast<KRSetupPinViewControllerDelegate *>(delegate()))
            setupDelegate->pinViewControllerDidObtainPin(this, pin);
        return;
    }
    m_validating = false;
    m_pin.clear();
    pinView()->resetPin();
    // Set after the view is emptied, so that the error text is the last one written; the next
    // partial PIN replaces it.
    showTitle(QStringLiteral("cPasswordDontMatch"), true);
}

void KRSetupPinViewController::slideInConfirmation()
{
    QPointer<KRSetupPinViewController> guard(this);
    // On the next turn of the run loop, after the typed digit has been shown.
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [guard] {
        // The controller may be gone, or reset() may have been called, before this runs; then no
        // confirmation is due.
        if (!guard || !guard->m_validating)
            return;
        KRPinView *old = guard->pinView();
        KRPinView *fresh = guard->generatePinView();
        fresh->setText(platform::localizedString(QStringLiteral("cConfirmPassword")));
        const QRectF frame = old->frame();
        guard->setPinView(fresh);
        // A push from the right.
        platform::ui::Animation::performWithoutAnimation([&] { fresh->setFrame(frame.translated(frame.width(), 0)); });
        platform::ui::Animation::animate(0.2, [&] { fresh->setFrame(frame); });
    });
}
