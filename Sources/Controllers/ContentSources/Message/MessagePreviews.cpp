/*
 * Puts together a demo message screen from fixed sample content and registers it with the preview
 * registry under two names. showMessageScreen writes the body to an HTML file and gives its URL to
 * a view controller, which supplies the header and the attachment rows on request. That controller
 * goes into a column root on a tablet and a navigation root elsewhere. Loading ends in
 * didDisplayContent, which sets the flag the show function waits on before it expands, scrolls or
 * lays out anything.
 */
#include "MessagePreviews.h"
#include "Sources/Controllers/ContentSources/Message/KRMessageViewController.h"
#include "Sources/Controllers/ContentSources/Message/KRNumberOfAttachmentsView.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "foundation/MIMETypeStringExtension.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/StandardPaths.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

namespace demo {

using namespace platform::ui;

namespace {

// The message's body, a file of the run's own folder.
QUrl makeDemoMessageBody()
{
    const QString folder = demoFolder(QStringLiteral("message-demo"), true);
    QFile body(folder + QStringLiteral("/body.html"));
    // WriteOnly truncates, so a body left in the folder by an earlier run is replaced and not
    // appended to.
    if (body.open(QIODevice::WriteOnly)) {
        QByteArray html = "<!DOCTYPE html><html><head><meta charset='utf-8'><style>"
                          "body{font-family:sans-serif;font-size:15px;color:#333;margin:12px 15px}"
                          "h2{font-size:17px;color:#2a6f3c}</style></head><body>"
                          "<p>Hello everyone,</p>"
                          "<p>The garden club meets on Saturday at ten. Attached are the season schedule and a "
                          "photo of the new beds by the shed.</p><h2>Planting plan</h2>";
        // Each entry becomes its own paragraph. The opening tag is wrapped in a QByteArray because
        // two plain char pointers cannot be joined with +.
        for (const char *line : { "Tomatoes and peppers in the north beds.", "Beans along the fence.",
                 "Herbs in the raised boxes by the gate.", "Squash at the far end, where the sun stays longest.",
                 "Flowers for the bees between the rows." })
            html += QByteArray("<p>") + line + "</p>";
        html += "<h2>Schedule</h2>";
        for (const char *line : { "10:00 Meeting at the shed", "10:30 Digging and planting",
                 "12:30 Lunch under the apple tree", "14:00 Compost workshop", "15:30 Watering and tidying up" })
            html += QByteArray("<p>") + line + "</p>";
        html += "<p>Bring gloves, a trowel and seeds to share. Tea and cake after the work.</p>"
                "<p>See you there,<br>Martha</p></body></html>";
        body.write(html);
        // Closing flushes the buffered bytes, so the file is complete before its URL reaches the
        // web view.
        body.close();
    }
    return QUrl::fromLocalFile(folder + QStringLiteral("/body.html"));
}

// Sender, subject and date with the attachments badge.
class DemoMessageHeaderView : public KRMessageDescriptionView
{
public:
    DemoMessageHeaderView()
    {
        const auto builder = UIBuilderOrPlain(this);
        m_sender->setText(QStringLiteral("Martha Greenfield"));
        m_sender->setFont(builder->boldDefaultFontOfSize(17));
        m_subject->setText(QStringLiteral("Saturday planting and the season schedule"));
        m_subject->setFont(builder->defaultFontOfSize(14));
        m_subject->setTextColor(QColor(90, 90, 90));
        m_date->setText(QStringLiteral("09:41"));
        m_date->setFont(builder->defaultFontOfSize(12));
        m_date->setTextColor(builder->lightBlueTextColor());
        m_badge->setNumberOfAttachments(2);
        // The list type is spelled out because the badge and the labels have different pointer
        // types, from which no common element type can be deduced.
        for (platform::ui::View *view :
            std::initializer_list<platform::ui::View *> { m_sender, m_subject, m_date, m_badge })
            addSubview(view);
        setBackgroundColor(QColor(246, 246, 246));
    }
    // Takes the offered width and a fixed height, whatever the labels measure.
    QSizeF sizeThatFits(const QSizeF &size) const override { return QSizeF(size.width(), 62); }
    // The sender is placed first: the badge and the date are centred on its frame and the subject
    // hangs below it, so each of them needs that frame to be final.
    void layoutSubviews() override
    {
        KRMessageDescriptionView::layoutSubviews();
        const qreal width = bounds().width();
        m_sender->sizeToFit();
        m_sender->setFrame(QRectF(15, 10, m_sender->frame().width(), m_sender->frame().height()));
        m_badge->sizeToFit();
        // A sender 150 wide and 20 high ends at x 165 with its centre at y 20, so a badge 16 high
        // goes to x 172, y 12. Rounding keeps the top edge on a whole coordinate.
        m_badge->setFrame(QRectF(m_sender->frame().right() + 7,
            std::round(m_sender->frame().center().y() - m_badge->frame().height() / 2), m_badge->frame().width(),
            m_badge->frame().height()));
        m_date->sizeToFit();
        // Aligned to the right margin: in a width of 320, a date 34 wide starts at x 271.
        m_date->setFrame(QRectF(width - 15 - m_date->frame().width(),
            std::round(m_sender->frame().center().y() - m_date->frame().height() / 2), m_date->frame().width(),
            m_date->frame().height()));
        m_subject->sizeToFit();
        // Only the measured height is kept. The width is the view's less 15 on each side, 290 of
        // 320, so a long subject cannot run past the margin.
        m_subject->setFrame(QRectF(15, m_sender->frame().bottom() + 4, width - 30, m_subject->frame().height()));
    }

private:
    platform::ui::Label *m_sender = new platform::ui::Label();
    platform::ui::Label *m_subject = new platform::ui::Label();
    platform::ui::Label *m_date = new platform::ui::Label();
    KRNumberOfAttachmentsView *m_badge = KRNumberOfAttachmentsView::numberOfAttachmentsView();
};

class DemoMessageViewController : public KRMessageViewController
{
public:
    explicit DemoMessageViewController(const QUrl &body)
        : m_body(body)
    {
        setTitle(QStringLiteral("Message"));
    }
    // Made on the first call and kept, so later calls return the same view and the delegate is set
    // once.
    KRMessageDescriptionView *descriptionView() override
    {
        if (!m_header) {
            m_header = new DemoMessageHeaderView();
            m_header->setDelegate(this);
        }
        return m_header;
    }
    // The rows are built once. Later calls return the same attachment objects, so a selection
    // changed on one of them is still there the next time.
    KRMessageAttachmentList attachments() override
    {
        if (m_rows.isEmpty()) {
            const auto row = [](const QString &name, unsigned type, qint64 size, bool selected, bool body) {
                auto made = std::make_shared<KRMessageAttachment>();
                made->setFileName(name);
                made->setDocumentType(type);
                made->setSize(size);
                made->setSelected(selected);
                made->setMessageBody(body);
                return made;
            };
            // The first row stands for the body and takes its selection from the base class's
            // choice. The other two start unselected and are the two that the header's badge
            // counts.
            m_rows << row(QStringLiteral("Message"), MPDocumentTypeWebPage, 2140, shouldInitiallySelectBody(), true)
                   << row(QStringLiteral("Season schedule.pdf"), MPDocumentTypePDF, 248000, false, false)
                   << row(QStringLiteral("New beds.jpg"), MPDocumentTypeImage, 1260000, false, false);
        }
        return m_rows;
    }
    bool shouldShowBodyAsAttachment() const override { return true; }
    // May be called repeatedly; the flag makes sure the body is requested only once and a loaded
    // page is not started again.
    void displayContent() override
    {
        if (!m_loaded) {
            m_loaded = true;
            webView()->loadRequest(m_body);
        }
    }
    void didDisplayContent() override
    {
        // showMessageScreen polls this flag from outside, which is why it is a public member.
        displayed = true;
        setupPrintButton();
    }
    void viewWillAppear(bool animated) override
    {
        KRMessageViewController::viewWillAppear(animated);
        setupPrintButton();
    }
    bool displayed = false;

private:
    QUrl m_body;
    bool m_loaded = false;
    DemoMessageHeaderView *m_header = nullptr;
    KRMessageAttachmentList m_rows;
};

} // namespace

QStringList messageScreenNames()
{
    return { QStringLiteral("message"), QStringLiteral("message-expanded") };
}

// An unknown name returns false before the window is touched. For a known name the result is true,
// whatever the wait for the page came to.
bool showMessageScreen(platform::ui::Window &window, const QString &name)
{
    if (!messageScreenNames().contains(name))
        return false;
    // Comes before the screen is made, because the header asks a builder for its fonts and colours
    // in its constructor.
    installDefaultBuilder();
    const auto screen = std::make_shared<DemoMessageViewController>(makeDemoMessageBody());
    std::shared_ptr<ViewController> root;
    if (MPUIBuilder::isTablet())
        root = std::make_shared<KRColumnViewController>(screen);
    else
        root = std::make_shared<KRNavigationController>(screen);
    // The wait below asks for a content height above 0 as well as the flag, since the scroll
    // offset further down is computed from the content size.
    showRoot(window, root);
    // The engine loads and lays out on its own threads; the run waits for it, a few seconds at most.
    waitForPage([&] { return screen->displayed && screen->webView()->contentSize().height() > 0; }, 2000, 8000);
    if (name == QLatin1String("message-expanded")) {
        // The events run after this call let the expanded content settle, so that the content size
        // read for the offset includes it.
        screen->readMoreController()->readMore();
        // Shows where the list follows the body.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        platform::ui::ScrollView *scroll = screen->webScrollView();
        // The largest offset that still fills the view: content 1500 high in a frame of 480 gives
        // 1020. A page shorter than the frame would give a negative value and stays at 0.
        scroll->setContentOffset(QPointF(0, std::max(0.0, scroll->contentSize().height() - scroll->frame().height())));
    }
    // Pending layout is done first, then queued events get up to 200 ms, so that work posted by
    // the layout is handled before the caller goes on.
    window.layoutIfNeeded();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    return true;
}

} // namespace demo

void registerMessagePreviews()
{
    // The names and the function that accepts them come from the same list, so a registered name
    // is not refused by showMessageScreen.
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("messages"), demo::messageScreenNames(), &demo::showMessageScreen);
}
