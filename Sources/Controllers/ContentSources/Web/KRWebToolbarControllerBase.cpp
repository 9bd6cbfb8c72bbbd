/*
 * Turns typed text into loadable addresses and addresses back into readable text, and manages the
 * controls both toolbars show. m_addressText is the model: setURL() writes it, URL() parses it
 * back, and the field shows a shorter form. Go in the field runs updateURLWithAddressFieldText(),
 * then URLForAddress(), then setURL() with notification, which ends at the delegate. The controls
 * are made on first request, so their accessors create them, while queries such as isLockShown()
 * read the members and create nothing.
 */
#include "KRWebToolbarControllerBase.h"

#include "KRWebContent.h"

#include "Sources/ui/KRUIBuilder.h"

#include "foundation/HostNameStringExtension.h"
#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QLineEdit>

namespace {

// Characters an address holds as they are: the reserved and unreserved ones, "#" included.
const QByteArray WebToolbarAddressCharacters = QByteArrayLiteral("!#$&'()*+,/:;=?@[]~-._");

// The text percent-decoded as UTF-8; null when it does not decode.
QString webToolbarDecoded(const QString &text)
{
    // Invalid UTF-8 decodes to U+FFFD, so that character appearing where the text had none marks a
    // failure: "%FF" gives null. One already in the text proves nothing.
    const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
    if (decoded.contains(QChar::ReplacementCharacter) && !text.contains(QChar::ReplacementCharacter))
        return {};
    return decoded;
}

// Where the host of "scheme://[user@]host[:port]..." stands in the text; -1 when there is none.
std::pair<qsizetype, qsizetype> webToolbarHostSpan(const QString &text)
{
    const qsizetype marker = text.indexOf(QStringLiteral("://"));
    if (marker < 0)
        return { -1, 0 };
    qsizetype start = marker + 3;
    qsizetype end = start;
    while (end < text.size() && text.at(end) != QLatin1Char('/') && text.at(end) != QLatin1Char('?')
        && text.at(end) != QLatin1Char('#'))
        ++end;
    // Searching backwards from the authority's end keeps an "@" in the path or query from being
    // taken for the end of the user part.
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at >= start)
        start = at + 1;
    qsizetype hostEnd = end;
    const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
    if (colon >= 0 && colon < end)
        hostEnd = colon;
    return { start, hostEnd - start };
}

} // namespace

QUrl KRWebToolbarControllerBase::URLForAddress(const QString &text)
{
    // Decoding before escaping keeps existing escapes from being escaped twice: "a%20b" becomes "a
    // b" and then "a%20b" again, not "a%2520b". Text that does not decode is escaped as typed, its
    // "%" included, so "%FF" becomes "%25FF".
    QString decoded = webToolbarDecoded(text);
    if (decoded.isNull())
        decoded = text;
    QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(decoded, WebToolbarAddressCharacters));
    if (escaped.isEmpty())
        return {};
    QUrl URL(escaped, QUrl::TolerantMode);
    if (URL.scheme().isEmpty() && escaped.startsWith(QLatin1Char('/'))) {
        escaped = (escaped.startsWith(QStringLiteral("//")) ? QStringLiteral("file:/") : QStringLiteral("file://"))
            + escaped;
        URL = QUrl(escaped, QUrl::TolerantMode);
    }
    if (URL.scheme().isEmpty() || (URL.host().isEmpty() && !URL.isLocalFile())) {
        escaped = QStringLiteral("http://") + escaped;
        URL = QUrl(escaped, QUrl::TolerantMode);
    }
    const auto [start, length] = webToolbarHostSpan(escaped);
    if (start >= 0 && length > 0) {
        const QString host = webToolbarDecoded(escaped.mid(start, length));
        if (!host.isEmpty() && HostNameStringExtension::isUnicodeHostName(host)) {
            const QString punycode = HostNameStringExtension::unicodeHostNameToPunycode(host);
            if (!punycode.isEmpty()) {
                escaped.replace(start, length, punycode);
                URL = QUrl(escaped, QUrl::TolerantMode);
            }
        }
    }
    return URL.isValid() ? URL : QUrl();
}

QString KRWebToolbarControllerBase::absoluteStringForURL(const QUrl &URL)
{
    QString form = URL.toString(QUrl::FullyEncoded);
    const QString host = URL.host(QUrl::FullyEncoded);
    if (!host.isEmpty() && HostNameStringExtension::isPunycodeHostName(host)) {
        const QString unicode = HostNameStringExtension::punycodeHostNameToUnicode(host);
        // Form and host are both fully encoded, so the host can be found literally and swapped for
        // its Unicode form.
        const qsizetype at = form.indexOf(host);
        if (!unicode.isEmpty() && at >= 0)
            form.replace(at, host.size(), unicode);
    }
    // Blanks stay escaped, so that the text still reads as one address.
    const QStringList pieces = form.split(QStringLiteral("%20"));
    // The pieces between blanks are decoded one by one: "a%20b%C3%BC" gives "a" and "bü", joined
    // again as "a%20bü".
    QStringList decoded;
    for (const QString &piece : pieces) {
        const QString plain = webToolbarDecoded(piece);
        // One undecodable piece leaves the escapes of the whole address in place; a host already
        // swapped stays in Unicode.
        if (plain.isNull())
            return form;
        decoded << plain;
    }
    return decoded.join(QStringLiteral("%20"));
}

QString KRWebToolbarControllerBase::absoluteStringWithoutSchemeForURL(const QUrl &URL)
{
    QString form = absoluteStringForURL(URL);
    const QString scheme = URL.scheme();
    if (!scheme.isEmpty() && (!URL.host().isEmpty() || URL.isLocalFile()) && form.size() > scheme.size()) {
        form = form.mid(scheme.size() + 1);
        if (!URL.isLocalFile()) {
            qsizetype slashes = 0;
            while (slashes < form.size() && form.at(slashes) == QLatin1Char('/'))
                ++slashes;
            form = form.mid(slashes);
        }
    }
    return form;
}

KRWebToolbarControllerBase::KRWebToolbarControllerBase() = default;

KRWebToolbarControllerBase::~KRWebToolbarControllerBase()
{
    // Views never put on screen have no parent to free them.
    for (QObject *made : std::initializer_list<QObject *> { m_addressTextField, m_goBackButton, m_goForwardButton,
             m_reloadButton, m_stopButton, m_lockView, m_translucentView }) {
        if (made && !made->parent())
            delete made;
    }
    // The table controller is shared and may outlive the toolbar, so its raw pointer back is
    // cleared.
    if (m_URLsTableController)
        m_URLsTableController->setDelegate(nullptr);
}

QUrl KRWebToolbarControllerBase::URL() const
{
    return m_addressText.isEmpty() ? QUrl() : QUrl(m_addressText);
}

QString KRWebToolbarControllerBase::localizedAddressText() const
{
    const QUrl current = URL();
    // The model can hold typed text that made no address; it is then returned as it stands.
    return current.isEmpty() ? m_addressText : absoluteStringForURL(current);
}

bool KRWebToolbarControllerBase::isEditingAddress() const
{
    return m_addressTextField && m_addressTextField->isEditing();
}

void KRWebToolbarControllerBase::setURL(const QUrl &URL, bool ignoreEditing, bool notifyDelegate)
{
    // The model changes even while the user types; the field and the lock wait unless
    // ignoreEditing is set, so an address set from outside does not overwrite a half-typed one. An
    // invalid address empties the model.
    const bool valid = KRWebContent::isURLValid(URL);
    m_addressText = valid ? URL.toString(QUrl::FullyEncoded) : QString();
    if (ignoreEditing || !isEditingAddress()) {
        addressTextField()->setText(valid ? absoluteStringWithoutSchemeForURL(URL) : QString());
        updateEncryptionLock();
    }
    // An empty address clears the toolbar without a report, and the one-argument setURL() passes
    // false here, so it starts no load.
    if (!notifyDelegate || URL.isEmpty() || !delegate())
        return;
    if (valid) {
        delegate()->webToolbarControllerDidRequestLoadingURL(this, URL);
    } else {
        delegate()->webToolbarControllerDidEnterInvalidURL(this, URL,
            platform::makeError(QStringLiteral("NSUnknownErrorDomain"), 0,
                platform::localizedString(QStringLiteral("cInvalidURL")).arg(URL.toString(QUrl::FullyEncoded))));
    }
}

void KRWebToolbarControllerBase::updateURLWithAddressFieldText()
{
    const QString text = addressTextField()->text();
    const QUrl URL = URLForAddress(text);
    // Go overrides the editing guard: the field is rewritten even during editing, and the delegate
    // is asked to load.
    if (!URL.isEmpty()) {
        setURL(URL, true, true);
        return;
    }
    // The typed text stays in the model and in the field; the delegate gets an empty address, with
    // the text in the error's message.
    m_addressText = text;
    if (delegate())
        delegate()->webToolbarControllerDidEnterInvalidURL(this, QUrl(),
            platform::makeError(QStringLiteral("NSUnknownErrorDomain"), 0,
                platform::localizedString(QStringLiteral("cInvalidURL")).arg(text)));
}

void KRWebToolbarControllerBase::showShortAddress()
{
    const QUrl current = URL();
    addressTextField()->setText(
        current.isEmpty() ? localizedAddressText() : absoluteStringWithoutSchemeForURL(current));
}

platform::ui::ImageView *KRWebToolbarControllerBase::lockView()
{
    if (!m_lockView) {
        m_lockView = new platform::ui::ImageView(
            platform::ResizableImage { KRUIBuilder::image(QStringLiteral("Browser_lock")), {} });
        m_lockView->sizeToFit();
    }
    return m_lockView;
}

bool KRWebToolbarControllerBase::isLockShown() const
{
    return m_addressTextField && m_addressTextField->leftView()
        && m_addressTextField->leftViewMode() == platform::ui::TextField::ViewMode::Always;
}

void KRWebToolbarControllerBase::updateEncryptionLock()
{
    platform::ui::TextField *field = addressTextField();
    if (!field->leftView())
        field->setLeftView(lockView());
    // The flag alone is not enough: an "http" address or an edit in progress hides the lock. The
    // view stays attached and the mode switches it. Editing is read at the moment of the call.
    const bool shown = m_showingEncryptionLock && URL().scheme() == QLatin1String("https") && !isEditingAddress();
    field->setLeftViewMode(
        shown ? platform::ui::TextField::ViewMode::Always : platform::ui::TextField::ViewMode::Never);
}

void KRWebToolbarControllerBase::setShowingEncryptionLock(bool showing)
{
    if (showing == m_showingEncryptionLock)
        return;
    m_showingEncryptionLock = showing;
    updateEncryptionLock();
}

void KRWebToolbarControllerBase::setShowsProgress(bool shows)
{
    // The flag is kept even without an address, but the field's right view is then left alone.
    // Stop and reload share that one place.
    m_showsProgress = shows;
    if (URL().isEmpty())
        return;
    addressTextField()->setRightView(shows ? stopButton() : reloadButton());
}

bool KRWebToolbarControllerBase::isGoingForwardEnabled() const
{
    // Answers false until the button is first made; the setter makes it.
    return m_goForwardButton && m_goForwardButton->isEnabled();
}

void KRWebToolbarControllerBase::setGoingForwardEnabled(bool enabled)
{
    goForwardButton()->setEnabled(enabled);
}

bool KRWebToolbarControllerBase::isGoingBackwardEnabled() const
{
    return m_goBackButton && m_goBackButton->isEnabled();
}

void KRWebToolbarControllerBase::setGoingBackwardEnabled(bool enabled)
{
    goBackButton()->setEnabled(enabled);
}

platform::ui::TextField *KRWebToolbarControllerBase::makeAddressTextField()
{
    return new platform::ui::TextField();
}

platform::ui::TextField *KRWebToolbarControllerBase::addressTextField()
{
    // Making the field here rather than in the constructor lets a subclass's
    // makeAddressTextField() take effect. The QPointer turns null when the field is destroyed
    // elsewhere, and the next call makes a new one.
    if (!m_addressTextField) {
        m_addressTextField = makeAddressTextField();
        m_addressTextField->setDelegate(this);
        // Editing starts with a touch, never with the window taking the keyboard focus.
        m_addressTextField->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    }
    return m_addressTextField;
}

platform::ui::Button *KRWebToolbarControllerBase::makeButton(
    const QString &image, const QString &highlighted, const QString &disabled, const std::function<void()> &request)
{
    auto *button = new platform::ui::Button(platform::ui::Button::Type::Custom);
    button->setImage(KRUIBuilder::image(image));
    if (!highlighted.isEmpty())
        button->setImage(KRUIBuilder::image(highlighted), platform::ui::Control::Highlighted);
    if (!disabled.isEmpty())
        button->setImage(KRUIBuilder::image(disabled), platform::ui::Control::Disabled);
    button->sizeToFit();
    // The request is copied into the handler, so the caller's function need not last.
    // cancelEditing() is virtual and does nothing in this class; a subclass gives it its effect.
    button->addTarget(
        [this, request](platform::ui::Control *sender) {
            // Every button first ends the editing.
            cancelEditing(sender);
            request();
        },
        platform::ui::Control::TouchUpInside);
    return button;
}

platform::ui::Button *KRWebToolbarControllerBase::goBackButton()
{
    if (!m_goBackButton) {
        // A phone passes empty names, for which makeButton() sets no image.
        const bool tablet = MPUIBuilder::isTablet();
        m_goBackButton = makeButton(QStringLiteral("browser-toolbar-back-normal"),
            tablet ? QStringLiteral("browser-toolbar-back-pressed") : QString(),
            tablet ? QStringLiteral("browser-toolbar-back-disabled") : QString(), [this] { goBack(); });
    }
    return m_goBackButton;
}

platform::ui::Button *KRWebToolbarControllerBase::goForwardButton()
{
    if (!m_goForwardButton) {
        const bool tablet = MPUIBuilder::isTablet();
        m_goForwardButton = makeButton(QStringLiteral("browser-toolbar-forward-normal"),
            tablet ? QStringLiteral("browser-toolbar-forward-pressed") : QString(),
            tablet ? QStringLiteral("browser-toolbar-forward-disabled") : QString(), [this] { goForward(); });
    }
    return m_goForwardButton;
}

platform::ui::Button *KRWebToolbarControllerBase::reloadButton()
{
    if (!m_reloadButton)
        m_reloadButton = makeButton(QStringLiteral("browser-toolbar-search-btn-normal"),
            QStringLiteral("browser-toolbar-search-btn-pressed"), QString(), [this] { requestReload(); });
    return m_reloadButton;
}

platform::ui::Button *KRWebToolbarControllerBase::stopButton()
{
    if (!m_stopButton)
        m_stopButton = makeButton(QStringLiteral("Stop"), QString(), QString(), [this] { requestStopLoading(); });
    return m_stopButton;
}

KRWebTranslucentView *KRWebToolbarControllerBase::translucentView()
{
    if (!m_translucentView) {
        m_translucentView = new KRWebTranslucentView();
        m_translucentView->setHandler(this);
    }
    return m_translucentView;
}

KRSuggestedURLsTableController *KRWebToolbarControllerBase::URLsTableController()
{
    if (!m_URLsTableController) {
        // The builder is registered before the table controller is made. The returned raw pointer
        // does not extend the controller's life.
        KRSuggestedURLsTableController::registerUIBuilder();
        m_URLsTableController = std::make_shared<KRSuggestedURLsTableController>();
        m_URLsTableController->setDelegate(this);
        m_URLsTableController->setContentSizeForViewInPopover(
            QSizeF(SuggestionsPopoverWidth, SuggestionsPopoverHeight));
    }
    return m_URLsTableController.get();
}

void KRWebToolbarControllerBase::goBack()
{
    // Without a delegate the request is dropped; the toolbar leaves its own address unchanged.
    if (delegate())
        delegate()->webToolbarControllerDidRequestGoBackward(this);
}

void KRWebToolbarControllerBase::goForward()
{
    if (delegate())
        delegate()->webToolbarControllerDidRequestGoForward(this);
}

void KRWebToolbarControllerBase::requestReload()
{
    if (delegate())
        delegate()->webToolbarControllerDidRequestReload(this);
}

void KRWebToolbarControllerBase::requestStopLoading()
{
    if (delegate())
        delegate()->webToolbarControllerDidRequestStopLoading(this);
}
