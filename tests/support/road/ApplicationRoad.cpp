/*
 * Plays the user for tests: starts the application in the test's own process, finds views by the
 * text they show, taps and types at them, and waits for outcomes while the event loop turns.
 * SetUp, launch and then the finders, taps and waits build on `main`, which TearDown ends together
 * with the process-wide printer ports. StallWatchdog measures how long the interface thread was
 * busy and puts it down to the step the road last named; Pause keeps the road's own drawing and
 * reading out of the count. The free functions at the end turn captured print jobs into page
 * counts, pictures and text through command-line tools.
 */
#include "ApplicationRoad.h"

#include "FakeNetworkPrinter.h"
#include "TestSupport.h"
#include "ui/InputSynthesis.h"

#include "GBSNMPService.h"
#include "MPNDXProvider.h"
#include "Sources/jobs/KRPrintJobHistoryCell.h"
#include "Sources/preview/KRContentPreviewControllerBase.h"
#include "Sources/preview/KRPDFPageView.h"
#include "Sources/preview/KRSimpleContentPreviewController.h"
#include "Sources/preview/KRWebView.h"
#include "Sources/printers/KRiPhonePrintersViewController.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/shell/ProgramRun.h"
#include "Sources/settings/KRRateApplicationManager.h"

#include "Sources/shell/KRApplicationDelegate.h"

#include "platform/Device.h"
#include "platform/OpenURLChannel.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::ui::View;

namespace testsupport {

namespace {

// How long the page readers (pdftoppm, tesseract) may take: a wait for a tool's work, generous
// because a loaded machine stretches it far past its usual second or two.
constexpr int kRoadReaderLimitMs = 600000;

// The stream in a file of its own in a fresh folder.
bool writeStream(const QTemporaryDir &folder, const QString &name, const QByteArray &stream)
{
    // A short write counts as a failure, because the number of bytes written must equal the
    // stream's size. An empty stream passes, as 0 equals 0.
    QFile file(folder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(stream) == stream.size();
}

// page-1.png, page-2.png, ... in the folder, in page order.
QList<QImage> numberedPages(const QTemporaryDir &folder, const QString &stem)
{
    // Counting stops at the first missing number: page-1, page-2 and page-4 give two pages. The
    // numbers carry no leading zeros, so page-01.png is not found. A picture that does not load
    // stays in the list as a null image, which keeps the later pages at their places.
    QList<QImage> pages;
    for (int n = 1;; ++n) {
        const QString path = folder.filePath(QStringLiteral("%1-%2.png").arg(stem).arg(n));
        if (!QFile::exists(path))
            break;
        pages << QImage(path).convertToFormat(QImage::Format_RGB32);
    }
    return pages;
}

} // namespace

namespace {

// Lets a Pause, which is given no watchdog, reach those that exist. Entries are plain pointers, so
// the destructor has to take its own out.
QList<StallWatchdog *> &liveWatchdogs()
{
    static QList<StallWatchdog *> watchdogs;
    return watchdogs;
}

// A depth and not a flag, because pauses nest: pclmProblem holds one while pdfPageCount and
// pdfText take their own, so it goes 1, 2, 1 and measuring resumes at 0.
int &watchdogPauses()
{
    static int pauses = 0;
    return pauses;
}

// One step name for the whole process, shared by all the watchdogs; the road changes it just
// before it acts.
QString &currentStep()
{
    static QString step = QStringLiteral("start");
    return step;
}

} // namespace

// The ticker runs on the interface thread itself, so it cannot fire while that thread is busy, and
// the gap between two ticks shows the stall. The clock starts before the ticker, since tick()
// restarts it. The connection needs no context object: it ends with m_ticker, which is a member.
StallWatchdog::StallWatchdog()
{
    m_ticker.setInterval(5);
    QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
    m_since.start();
    m_ticker.start();
    liveWatchdogs().append(this);
}

// A Pause that begins or ends later walks the list and would otherwise follow a pointer to a
// destroyed watchdog.
StallWatchdog::~StallWatchdog()
{
    liveWatchdogs().removeAll(this);
}

// Measures the gap since the previous tick: about 5 ms when the thread is idle, about 120 ms when
// something held it for 120 ms. The clock restarts before the pause is looked at, so ticks during
// a pause do not pile their time up for a later one.
void StallWatchdog::tick()
{
    const qint64 since = m_since.restart();
    if (isPaused())
        return;
    // The longest gap is kept even when it is shorter than a frame, so that report() has a figure
    // on a smooth run. Of equal gaps the first keeps its step.
    if (since > m_longest) {
        m_longest = since;
        m_longestStep = currentStep();
    }
    if (since <= kFrameMs)
        return;
    // For lining stalls up with a profile recorded on the monotonic clock (perf record -k mono).
    static const bool trace = qEnvironmentVariableIsSet("ORVIO_STALL_TRACE");
    if (trace) {
        // The clock was restarted above, so its reference is now the end of the gap, and the start
        // is that less the length: an end of 10500 and a gap of 120 give 10380..10500.
        const qint64 end = m_since.msecsSinceReference();
        std::fprintf(stderr, "[ stall    ] trace %lld..%lld ms %s\n", end - since, end, qPrintable(currentStep()));
    }
    // Stalls are gathered by step name, so repeating a step adds to its entry. New names go to the
    // end, which keeps the entries in the order they were first met.
    auto it = std::find_if(
        m_overAFrame.begin(), m_overAFrame.end(), [](const StepStalls &s) { return s.step == currentStep(); });
    // The iterator is taken anew from insert(), because growing the list invalidates the old one.
    if (it == m_overAFrame.end())
        it = m_overAFrame.insert(m_overAFrame.end(), StepStalls { currentStep() });
    it->longestMs = std::max(it->longestMs, since);
    ++it->count;
}

// A stall is put down to the step named when the tick comes, not when the gap began. Name the step
// before the action, as the tap methods do, or its stall is listed under the previous one.
void StallWatchdog::setStep(const QString &step)
{
    currentStep() = step;
}

QString StallWatchdog::step()
{
    return currentStep();
}

bool StallWatchdog::isPaused()
{
    return watchdogPauses() > 0;
}

StallWatchdog::Pause::Pause()
{
    // The time since the last tick was the application's.
    if (watchdogPauses()++ == 0)
        for (StallWatchdog *watchdog : liveWatchdogs())
            watchdog->tick();
}

// Only the end of the outermost pause restarts the clocks. An inner one takes the depth from 2 to
// 1 and changes nothing else.
StallWatchdog::Pause::~Pause()
{
    // Counting starts again from now.
    if (--watchdogPauses() == 0)
        for (StallWatchdog *watchdog : liveWatchdogs())
            watchdog->m_since.restart();
}

void StallWatchdog::report(const char *what) const
{
    std::printf("[ stall    ] longest interface-thread stall %s: %lld ms (during %s)\n", what, m_longest,
        qPrintable(m_longestStep));
    // Sorted on a copy, since the method is const and m_overAFrame keeps the order of first
    // meeting. The stable sort leaves steps with equal stalls in that order.
    QList<StepStalls> steps = m_overAFrame;
    std::stable_sort(
        steps.begin(), steps.end(), [](const StepStalls &a, const StepStalls &b) { return a.longestMs > b.longestMs; });
    for (const StepStalls &s : steps)
        std::printf("[ stall    ]   %5lld ms, %d over %lld ms, during %s\n", s.longestMs, s.count, kFrameMs,
            qPrintable(s.step));
    // Pushes the lines out now, so that they do not sit in the buffer and appear after later
    // output from elsewhere.
    std::fflush(stdout);
}

// Both are defined here, where KRApplicationMain is a complete type: destroying the unique_ptr in
// `main` needs that.
ApplicationRoad::ApplicationRoad() = default;
ApplicationRoad::~ApplicationRoad() = default;

void ApplicationRoad::SetUp()
{
    // Each test program's process has a private home (see the test entry); a new user's defaults.
    auto &defaults = platform::UserDefaults::standard();
    // The clearing comes first; done after the next line, it would wipe the flag that skips the
    // welcome screens.
    defaults.removePersistentDomain();
    defaults.setBool(true, QString::fromLatin1(KRWelcomeScreenController::SkipWelcomeScreensKey));
    setDevice(false);
    // The test programs live in build/bin: the screenshots go beside, in build/road-screens.
    screensFolder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../road-screens"));
    // Makes the folder itself with its missing parents, and succeeds when it is already there.
    screensFolder.mkpath(QStringLiteral("."));
}

// The application goes first, so it is no longer running when the defaults under it change. The
// ports and the animation mode belong to the process, not to the fixture: left alone, the next
// test in this process would inherit the ports startPrinter() set.
void ApplicationRoad::TearDown()
{
    main.reset();
    GBSNMPService::setDefaultAgentPort(0);
    MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
    platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);
}

void ApplicationRoad::setDevice(bool tablet)
{
    // The program's own start: its font, the device of the idiom, and as for a screenshot,
    // animations at once and no map tiles from the network (the roads wait for events, not time).
    ProgramRun::setUp(tablet, true);
}

// Has to run before the finders, taps and waits, which use main->window() without a check. A
// failed assertion returns from this method alone, so a caller that must stop as well wraps the
// call in ASSERT_NO_FATAL_FAILURE.
void ApplicationRoad::launch()
{
    StallWatchdog::setStep(QStringLiteral("launch"));
    main = std::make_unique<KRApplicationMain>();
    main->launch();
    ASSERT_NE(main->window(), nullptr);
}

void ApplicationRoad::listenForOpenedURLs()
{
    ASSERT_NE(main, nullptr) << "the application is not started";
    // The program's own channel; a refusal is told as the program tells it.
    QString error;
    ASSERT_TRUE(main->listenForOpenedURLs(
        [](const QUrl &url, const QString &reason) {
            // The address is printed without its query, fragment and user information, so what
            // those carry stays out of the test log.
            std::printf("Could not open %s: %s.\n",
                qPrintable(url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)),
                qPrintable(reason));
        },
        &error))
        << qPrintable(error);
}

// Starts the program and returns without waiting for it. The caller owns the process, and gets
// null when the build defines no ORVIO_PROGRAM. The channel mode is set before start(), which is
// when it takes effect; merged, readAll() gives standard error together with standard output.
std::unique_ptr<QProcess> ApplicationRoad::startOrvio(const QStringList &arguments)
{
#ifdef ORVIO_PROGRAM
    // The same private home as this process: the running instance is found at its socket.
    StallWatchdog::setStep(QStringLiteral("orvio ") + arguments.join(QLatin1Char(' ')));
    auto orvio = std::make_unique<QProcess>();
    orvio->setProcessChannelMode(QProcess::MergedChannels);
    endWithTestProcess(*orvio);
    orvio->start(QStringLiteral(ORVIO_PROGRAM), arguments);
    return orvio;
#else
    Q_UNUSED(arguments);
    return nullptr;
#endif
}

// Returns the exit code, or -1 when the program was not built, did not end within the limit or
// crashed.
int ApplicationRoad::runOrvio(const QStringList &arguments, QString *output, int limitMs)
{
    const std::unique_ptr<QProcess> orvio = startOrvio(arguments);
    if (!orvio) {
        if (output)
            *output = QStringLiteral("the orvio program was not built");
        return -1;
    }
    // The application answers on this thread: it turns while the other program waits.
    const bool ended = waitUntil([&] { return orvio->state() == QProcess::NotRunning; }, limitMs);
    // Read before the time limit is dealt with, so a program that hangs still leaves what it had
    // printed up to then.
    if (output)
        *output = QString::fromLocal8Bit(orvio->readAll());
    if (!ended) {
        orvio->kill();
        // Waits for the killed process to be gone, so the QProcess is not destroyed while its
        // program still runs.
        orvio->waitForFinished();
        return -1;
    }
    return orvio->exitStatus() == QProcess::NormalExit ? orvio->exitCode() : -1;
}

// Needs launch() first: neither `main` nor the window is checked.
platform::ui::Window &ApplicationRoad::window()
{
    return *main->window();
}

bool ApplicationRoad::waitForWebViewInk(int limitMs)
{
    return !windowWithWebViewInk(limitMs).isNull();
}

// Saves the very picture in which the ink was found. Drawing the window again could catch a later
// state without it. A file that cannot be written fails the test but still returns true, since the
// ink was seen.
bool ApplicationRoad::shotWithWebViewInk(const QString &name, int limitMs)
{
    const QImage picture = windowWithWebViewInk(limitMs);
    if (picture.isNull())
        return false;
    const StallWatchdog::Pause shooting;
    const QString file = screensFolder.filePath(prefix + QLatin1Char('-') + name + QStringLiteral(".png"));
    EXPECT_TRUE(picture.save(file, "PNG")) << qPrintable(file);
    StallWatchdog::setStep(QStringLiteral("after shot ") + name);
    return true;
}

// Polls until a shown web view has drawn something, and returns the whole window's picture from
// that moment, or a null image at the limit. The views are found and clipped first; the window is
// drawn once per poll and each area is then examined in that one picture.
QImage ApplicationRoad::windowWithWebViewInk(int limitMs)
{
    QImage inked;
    waitUntil([&] {
        QList<QRect> areas;
        for (auto *view : window().findChildren<KRWebView *>()) {
            if (!isShown(view))
                continue;
            // Where the view shows: its rectangle cut by every view around it.
            QRect area(view->mapTo(&window(), QPoint()), view->size());
            // For example, a web view of 400 by 900 in a scroll view of 400 by 500 at the same
            // corner counts as 400 by 500. Without the cut, pixels of neighbouring views would
            // pass for the page's ink.
            for (QWidget *w = view->parentWidget(); w && w != &window(); w = w->parentWidget())
                area &= QRect(w->mapTo(&window(), QPoint()), w->size());
            if (!area.isEmpty())
                areas << area;
        }
        // Spares the cost of drawing the window while there is nothing to look at.
        if (areas.isEmpty())
            return false;
        const StallWatchdog::Pause reading;
        const QImage picture = window().screenshot().convertToFormat(QImage::Format_RGB32);
        for (const QRect &area : std::as_const(areas)) {
            // An area of 400 by 500 has 200000 pixels, so more than 200 dark ones are needed; a
            // few stray pixels do not pass for content.
            if (inkShare(picture.copy(area)) > 0.001) {
                inked = picture;
                return true;
            }
        }
        return false;
    }, limitMs);
    return inked;
}

// Labels and buttons have a text here; other views give a null string. That equals an empty one,
// so searching for an empty text would match views without any. Text fields are found by
// findField() instead.
QString ApplicationRoad::textOf(const View *view)
{
    if (const auto *label = qobject_cast<const platform::ui::Label *>(view))
        return label->text();
    if (const auto *button = qobject_cast<const platform::ui::Button *>(view))
        return button->currentTitle();
    return QString();
}

// Walks from the view up to its window, since one hidden or transparent view on the way hides all
// below it. Each alpha is tested by itself, not multiplied. A null view passes, because the loop
// does not run, so callers check for null first.
bool ApplicationRoad::isShown(const QWidget *view)
{
    for (const QWidget *w = view; w; w = w->parentWidget()) {
        if (!w->isVisible())
            return false;
        if (const auto *v = qobject_cast<const View *>(w); v && (v->isHidden() || v->alpha() <= 0.01))
            return false;
    }
    return true;
}

// Finds a text the user could see and touch: shown, with its centre inside the window and not
// covered by something else. Returns null otherwise. The pointer is good until the event loop
// turns again, when the application may delete the view.
View *ApplicationRoad::findText(const QString &text) const
{
    platform::ui::Window *w = main->window();
    const auto views = w->findChildren<View *>();
    // Goes through the views backwards, because later siblings lie over earlier ones: of two equal
    // texts, the one on top is more likely to be met first.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        View *view = *it;
        if (textOf(view) != text || !isShown(view))
            continue;
        const QPoint centre = view->mapTo(w, view->rect().center());
        if (!w->rect().contains(centre))
            continue;
        QWidget *hit = w->childAt(centre);
        // The topmost widget may be the view, something inside it, or a view around it, as when a
        // label lets the mouse through to its button. A widget of another branch means the text is
        // covered.
        if (hit && (hit == view || view->isAncestorOf(hit) || hit->isAncestorOf(view)))
            return view;
    }
    return nullptr;
}

// Looser than findText(): a text that lies behind an alert or outside the window is listed too.
// Failure messages use it to tell what was on the screen.
QStringList ApplicationRoad::shownTexts() const
{
    QStringList texts;
    for (View *view : main->window()->findChildren<View *>())
        if (!textOf(view).isEmpty() && isShown(view))
            texts << textOf(view);
    return texts;
}

// Waits for a text that is not covered, through findText(); use waitForShown() when something may
// lie over it.
bool ApplicationRoad::waitForText(const QString &text, int limitMs) const
{
    return waitUntil([&] { return findText(text) != nullptr; }, limitMs);
}

bool ApplicationRoad::waitForShown(const QString &text, int limitMs) const
{
    return waitUntil([&] { return shownTexts().contains(text); }, limitMs);
}

// A text that is merely covered is not gone: it has to be hidden or removed.
bool ApplicationRoad::waitForGone(const QString &text, int limitMs) const
{
    return waitUntil([&] { return !shownTexts().contains(text); }, limitMs);
}

// The account's name is not known here, so the toast is recognised by how its text begins and
// ends. Returns true at once when no such toast is up, also when it has not come yet.
bool ApplicationRoad::waitForAddedToastGone(int limitMs) const
{
    return waitUntil([&] {
        for (const QString &text : shownTexts())
            if (text.startsWith(QStringLiteral("The account \"")) && text.endsWith(QStringLiteral("\" was added.")))
                return false;
        return true;
    }, limitMs);
}

bool ApplicationRoad::waitForEnabled(const QString &text, int limitMs) const
{
    return waitUntil([&] {
        // The control the text belongs to (a button's title may be a label inside it).
        const QWidget *w = findText(text);
        // A text outside any control ends the climb with null, and the wait then runs to its
        // limit. The text is looked up again at each poll, so a button that is replaced meanwhile
        // is found.
        while (w && !qobject_cast<const platform::ui::Control *>(w))
            w = w->parentWidget();
        const auto *control = qobject_cast<const platform::ui::Control *>(w);
        return control && control->isEnabled() && control->isUserInteractionEnabled();
    }, limitMs);
}

// Stricter than findText(): a hit on a view around this one does not count, because the tap would
// land on the container. A null view is not tappable, which barItem() relies on.
bool ApplicationRoad::isTappable(View *view)
{
    if (!view || !isShown(view))
        return false;
    const QPoint centre = view->mapTo(&window(), view->rect().center());
    QWidget *hit = window().childAt(centre);
    return hit && (hit == view || view->isAncestorOf(hit));
}

// A field is matched by its placeholder or by what it holds now, so a filled field can be found by
// either. The first match wins, and being covered does not rule it out.
platform::ui::TextField *ApplicationRoad::findField(const QString &placeholderOrText) const
{
    for (auto *field : main->window()->findChildren<platform::ui::TextField *>())
        if ((field->placeholder() == placeholderOrText || field->text() == placeholderOrText) && isShown(field))
            return field;
    return nullptr;
}

namespace {

QElapsedTimer &lastTap()
{
    static QElapsedTimer timer;
    return timer;
}

} // namespace

// Gives -1 until the first tap of the process. The timer is shared by all roads, so a tap of an
// earlier test in the same process counts too.
qint64 ApplicationRoad::msSinceLastTap()
{
    return lastTap().isValid() ? lastTap().elapsed() : -1;
}

// Lets the application run for at least 400 ms between taps, by turning the loop and not by
// sleeping. Views may move or be deleted meanwhile, so a caller has to look again afterwards. One
// call handles events for about 50 ms at most when they keep coming, so the pause ends at roughly
// 450 ms unless a single event takes longer.
void ApplicationRoad::pace()
{
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void ApplicationRoad::tapText(const QString &text)
{
    ASSERT_TRUE(waitForText(text)) << qPrintable(text) << " not shown; shown: " << qPrintable(shownTextsJoined());
    pace();
    // Where the text shows now.
    ASSERT_TRUE(waitForText(text)) << qPrintable(text) << " went away; shown: " << qPrintable(shownTextsJoined());
    // Looked up only after the pause: a pointer taken before it could belong to a view that has
    // since been deleted.
    const View *view = findText(text);
    StallWatchdog::setStep(QStringLiteral("tap \"%1\"").arg(text));
    // Started before the tap is sent, so msSinceLastTap() includes the time the application spends
    // handling it.
    lastTap().start();
    tap(window(), view->mapTo(&window(), view->rect().center()));
}

// Taps the centre of a view the caller already has. The caller's pointer may die during pace(), so
// it is held in a QPointer, which turns null when the view is deleted. Whether another view covers
// the centre is not checked here; isTappable() tells that.
void ApplicationRoad::tapView(View *view)
{
    ASSERT_NE(view, nullptr) << "nothing to tap; shown: " << qPrintable(shownTextsJoined());
    const QPointer<View> target(view);
    pace();
    ASSERT_TRUE(target && isShown(target)) << "the view to tap went away; shown: " << qPrintable(shownTextsJoined());
    const QString title = textOf(target);
    // A view without a text, such as a button with an icon, is named by its class, so its stalls
    // can still be told apart in the report.
    StallWatchdog::setStep(QStringLiteral("tap %1").arg(
        title.isEmpty() ? QString::fromLatin1(target->metaObject()->className()) : QLatin1Char('"') + title + QLatin1Char('"')));
    lastTap().start();
    tap(window(), target->mapTo(&window(), target->rect().center()));
}

// The point is in the window's coordinates, and nothing checks what lies there.
void ApplicationRoad::tapAt(const QPoint &point)
{
    pace();
    StallWatchdog::setStep(QStringLiteral("tap at %1,%2").arg(point.x()).arg(point.y()));
    lastTap().start();
    tap(window(), point);
}

// Looks through the shown navigation bars and returns the first fitting item that can be tapped.
// For `back` that is the bar's own back button or, when it is not shown, the first item on the
// left, and the index is ignored. On the right the index counts from 0 in the order of
// rightItemViews().
View *ApplicationRoad::barItem(bool back, int index)
{
    for (auto *bar : window().findChildren<platform::ui::NavigationBar *>()) {
        if (!isShown(bar))
            continue;
        View *item = nullptr;
        if (back)
            item = bar->backButtonView() && isShown(bar->backButtonView()) ? bar->backButtonView()
                : !bar->leftItemViews().empty()                              ? bar->leftItemViews().front()
                                                                             : nullptr;
        else if (int(bar->rightItemViews().size()) > index)
            item = bar->rightItemViews()[std::size_t(index)];
        // A bar without such an item leaves null here, and a covered bar has an item that cannot
        // be tapped; both send the search on to the next bar.
        if (isTappable(item))
            return item;
    }
    return nullptr;
}

void ApplicationRoad::tapBack()
{
    ASSERT_TRUE(waitUntil([&] { return barItem(true) != nullptr; })) << "no back button";
    // Asked for again and not kept from the wait; nothing turns the loop between the two lookups,
    // so the item is still there.
    tapView(barItem(true));
}

void ApplicationRoad::tapRightBarItem(int index)
{
    ASSERT_TRUE(waitUntil([&] { return barItem(false, index) != nullptr; })) << "no bar item";
    tapView(barItem(false, index));
}

void ApplicationRoad::typeInto(const QString &placeholderOrText, const QString &text)
{
    platform::ui::TextField *field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = findField(placeholderOrText)) != nullptr; }))
        << "no field " << qPrintable(placeholderOrText) << "; shown: " << qPrintable(shownTextsJoined());
    typeInto(field, text);
}

// Top to bottom by each field's upper edge in the window, so a form's fields can be taken by
// position. Fields at the same height keep the order of the view tree.
QList<platform::ui::TextField *> ApplicationRoad::shownFields() const
{
    QList<platform::ui::TextField *> fields;
    for (auto *field : main->window()->findChildren<platform::ui::TextField *>())
        if (isShown(field))
            fields << field;
    std::stable_sort(fields.begin(), fields.end(), [this](auto *a, auto *b) {
        return a->mapTo(main->window(), QPoint()).y() < b->mapTo(main->window(), QPoint()).y();
    });
    return fields;
}

// Taps the field, waits until it has the keyboard, selects what it holds and types over it. An
// empty text sends no keys, so the old content then stays, selected.
void ApplicationRoad::typeInto(platform::ui::TextField *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    const QString placeholderOrText = field->placeholder();
    tapView(field);
    ASSERT_TRUE(waitUntil([&] {
        // The keyboard focus may be on a widget inside the field, which is as good as the field
        // itself.
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == field || field->isAncestorOf(focus));
    })) << "the field " << qPrintable(placeholderOrText) << " took no keyboard focus";
    // What the field held is replaced.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeText(text);
}

// The keys go to the widget focused at the start, even if the focus moves while typing. The loop
// turns once afterwards, so that what the keys set off is handled before the road goes on.
void ApplicationRoad::typeText(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard focus";
    StallWatchdog::setStep(QStringLiteral("typing"));
    QTest::keyClicks(focus, text);
    QCoreApplication::processEvents();
}

void ApplicationRoad::pressReturn()
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard focus";
    StallWatchdog::setStep(QStringLiteral("return key"));
    QTest::keyClick(focus, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// The first turn of the loop lets pending changes reach the views, so that page rendering they set
// off is seen by the wait below. When that wait reaches its limit, the picture is taken all the
// same. A prefix "phone" and the name "home" give phone-home.png.
void ApplicationRoad::shot(const QString &name)
{
    QCoreApplication::processEvents();
    // PDF pages render off the interface thread: the picture shows them once they are there.
    waitUntil([this] { return !KRPDFPageView::isAnyRenderingIn(window()); }, 60000);
    // Drawing and writing the picture is the road's work, not the application's.
    const StallWatchdog::Pause shooting;
    const QString file = screensFolder.filePath(prefix + QLatin1Char('-') + name + QStringLiteral(".png"));
    EXPECT_TRUE(window().saveScreenshot(file)) << qPrintable(file);
    StallWatchdog::setStep(QStringLiteral("after shot ") + name);
}

// The printer has to be running before its ports are handed to the SNMP service and the print
// provider as their defaults. TearDown() sets both back. Each assertion names another cause: no
// snmpd, a failed start, no announcement.
void ApplicationRoad::startPrinter(FakeNetworkPrinter &printer)
{
    ASSERT_TRUE(FakeNetworkPrinter::isAvailable()) << "snmpd is not installed (see .ci/packages.txt)";
    ASSERT_TRUE(printer.start()) << qPrintable(printer.errorString()) << qPrintable(printer.snmp().log());
    ASSERT_TRUE(printer.isAnnounced()) << "no DNS-SD announcement: " << qPrintable(printer.announceSkipReason());
    GBSNMPService::setDefaultAgentPort(printer.snmpPort());
    MPNDXProvider::setDefaultPort(printer.ndxPort());
}

// Looks for a view whose controller is one of the two preview kinds and has finished appearing;
// one still on its way in does not count. Views without a controller fail both casts.
bool ApplicationRoad::previewHasAppeared()
{
    for (QWidget *widget : window().findChildren<QWidget *>()) {
        const auto *view = qobject_cast<View *>(widget);
        const platform::ui::ViewController *controller = view ? view->viewController() : nullptr;
        if ((dynamic_cast<const KRContentPreviewControllerBase *>(controller)
                || dynamic_cast<const KRSimpleContentPreviewController *>(controller))
            && controller->appearanceState() == platform::ui::ViewController::AppearanceState::Appeared)
            return true;
    }
    return false;
}

// Returns false when the hint is not due, which is no failure: callers then go on without it. The
// short wait serves the usual case; the second one ends as soon as a preview has appeared, so a
// hint that will not come does not cost the whole limit.
bool ApplicationRoad::waitForPreviewHint(const QString &hint)
{
    if (waitForText(hint, 3000))
        return true;
    // A preview shows its hints (once for each kind of preview) on a zero-delay timer when it has
    // appeared: once it has, and the loop has turned, a hint not shown is not coming.
    if (!waitUntil([&] { return findText(hint) || previewHasAppeared(); }))
        return false;
    for (int turn = 0; turn < 5 && !findText(hint); ++turn)
        QCoreApplication::processEvents();
    return findText(hint) != nullptr;
}

// Returns false when no hint is due, and on a tablet at once, without waiting for a list.
bool ApplicationRoad::waitForPrintersHint(const QString &hint)
{
    // Only the phone's printer list has hints; it shows them, when due, as it appears.
    if (platform::Device::current().userInterfaceIdiom() != platform::Device::UserInterfaceIdiom::Phone)
        return false;
    const auto appeared = [&] {
        for (QWidget *widget : window().findChildren<QWidget *>()) {
            const auto *view = qobject_cast<View *>(widget);
            const auto *printers = dynamic_cast<const KRiPhonePrintersViewController *>(view ? view->viewController() : nullptr);
            if (printers && printers->appearanceState() == platform::ui::ViewController::AppearanceState::Appeared)
                return true;
        }
        return false;
    };
    if (!waitUntil([&] { return findText(hint) || appeared(); }))
        return false;
    // One more turn of the loop, for a hint that is put up just as the list reports that it has
    // appeared.
    QCoreApplication::processEvents();
    return findText(hint) != nullptr;
}

// Works whether or not the hint is due. When it shows, it is photographed, checked to lie inside
// the window and tapped away.
void ApplicationRoad::putAwayPreviewHints(const QString &hintsShot)
{
    const QString hint = QStringLiteral("Choose another printer near you");
    if (waitForPreviewHint(hint)) {
        shot(hintsShot);
        // The hint's text lies whole inside the window.
        View *label = findText(hint);
        const QRect shown(label->mapTo(&window(), QPoint()), label->size());
        EXPECT_TRUE(window().rect().contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width();
        tapText(hint);
    }
    // Passes immediately when there was no hint; after the tap it waits until the hint has left,
    // so the next tap does not land on it.
    ASSERT_TRUE(waitUntil([&] { return !findText(hint); }));
}

// For a preview that already shows the printer to be chosen: the same name opens the list and is
// picked in it.
void ApplicationRoad::choosePrinterFromPreview(
    const QString &printerName, const QString &listShot, const QString &hintsShot)
{
    choosePrinterFromPreview(printerName, printerName, listShot, hintsShot);
}

// Goes from the preview to the printer list by tapping the printer shown there, picks another by
// name, and goes back. The two names may be equal.
void ApplicationRoad::choosePrinterFromPreview(
    const QString &shownPrinter, const QString &printerName, const QString &listShot, const QString &hintsShot)
{
    tapText(shownPrinter);
    const QString hint = QStringLiteral("Swipe left to rename or remove a printer");
    if (waitForPrintersHint(hint)) {
        shot(hintsShot);
        tapText(hint);
    }
    // "Refresh" tells that the list is up. The printer's name alone would not, since the preview
    // may show the same one.
    ASSERT_TRUE(waitForText(QStringLiteral("Refresh"))) << qPrintable(shownTextsJoined());
    // A longer limit than for texts already on the screen, because the printer first has to be
    // discovered on the network.
    ASSERT_TRUE(waitForText(printerName, 30000)) << qPrintable(shownTextsJoined());
    shot(listShot);
    tapText(printerName);
    // Picking a printer leaves the list open, so the road goes back itself; "Print" then tells
    // that the preview is there again.
    ASSERT_NO_FATAL_FAILURE(tapBack());
    ASSERT_TRUE(waitForText(QStringLiteral("Print"))) << qPrintable(shownTextsJoined());
}

// Also waits until the application has closed its connection to the printer, so that the job is
// complete when takeJob() fetches it.
void ApplicationRoad::seePrintingComplete(FakeNetworkPrinter &printer, const QString &rateShot, int limitMs)
{
    ASSERT_NO_FATAL_FAILURE(seePrintingComplete(rateShot, limitMs));
    ASSERT_TRUE(waitUntil([&] { return printer.sink().peerClosed(); }, 30000));
}

void ApplicationRoad::seePrintingComplete(const QString &rateShot, int limitMs)
{
    // The finished bar and the rating question come in one turn of the loop: once the bar shows,
    // the question is either up or not asked this time, and nothing is waited for in between (the
    // screen ends by itself a moment after a print that asks nothing).
    ASSERT_TRUE(waitForShown(QStringLiteral("Printing complete"), limitMs)) << qPrintable(shownTextsJoined());
    KRRateApplicationManager *rate = KRRateApplicationManager::sharedRateAppManager();
    // Both a missing manager and a missing alert mean that nothing was asked, and the road goes
    // straight on.
    if (rate && rate->alertView()) {
        ASSERT_TRUE(waitForText(QStringLiteral("No, thanks"))) << qPrintable(shownTextsJoined());
        if (!rateShot.isEmpty())
            shot(rateShot);
        tapText(QStringLiteral("No, thanks"));
        ASSERT_TRUE(waitUntil([&] { return !rate->alertView(); })) << qPrintable(shownTextsJoined());
    }
    // Unlike the first wait, this one needs the bar uncovered, so it also proves that the question
    // no longer lies over it.
    ASSERT_TRUE(waitForText(QStringLiteral("Printing complete"))) << qPrintable(shownTextsJoined());
}

// Joins the streams of all connections that have ended by the first poll that finds one: "AB" and
// "CD" give "ABCD". A connection that ends later is not waited for. At the limit the result is
// empty.
QByteArray ApplicationRoad::takeJob(FakeNetworkPrinter &printer, int limitMs)
{
    QList<QByteArray> jobs;
    waitUntil([&] { return !(jobs = printer.sink().takeEndedConnections()).isEmpty(); }, limitMs);
    return jobs.isEmpty() ? QByteArray() : jobs.join();
}

// Goes back until the home screen shows, then presses the button at the left of its bar, which
// leads to the history. From a screen two levels down that is two taps to reach home and a third
// to leave it. Five tries bound the search.
void ApplicationRoad::openHistory()
{
    const QString home = QStringLiteral("Orvio");
    for (int i = 0; i < 5 && !findText(home); ++i) {
        ASSERT_TRUE(waitUntil([&] { return barItem(true) || findText(home); })) << qPrintable(shownTextsJoined());
        if (findText(home))
            break;
        ASSERT_NO_FATAL_FAILURE(tapBack());
        // Gives the previous screen a second to come up. The result is not needed: an intermediate
        // screen runs out the time, and the loop goes back once more.
        waitUntil([&] { return findText(home) != nullptr; }, 1000);
    }
    ASSERT_TRUE(waitForText(home)) << qPrintable(shownTextsJoined());
    ASSERT_NO_FATAL_FAILURE(tapBack());
    ASSERT_TRUE(waitForText(QStringLiteral("History")));
}

// Checks that a job's row shows its final state: no spinner, and a status picture that is there
// and shown. It does not wait, so the row must be on the screen already.
void ApplicationRoad::expectEndedRow(const QString &name)
{
    View *label = findText(name);
    ASSERT_NE(label, nullptr) << qPrintable(name) << " not in " << qPrintable(shownTextsJoined());
    KRPrintJobHistoryCell *cell = nullptr;
    // The name is a label somewhere inside the row, so the cell is the nearest history cell among
    // the views around it.
    for (QWidget *w = label; w && !cell; w = w->parentWidget())
        cell = qobject_cast<KRPrintJobHistoryCell *>(w);
    ASSERT_NE(cell, nullptr) << "no history cell around " << qPrintable(name);
    EXPECT_EQ(cell->activityView(), nullptr) << "the row still shows its spinner";
    ASSERT_NE(cell->statusImageView(), nullptr);
    EXPECT_TRUE(isShown(cell->statusImageView()));
    EXPECT_FALSE(cell->statusImageView()->image().isNull());
}

int pdfPageCount(const QByteArray &stream)
{
    // The tools are waited for in the test's own process, so that time is kept out of the
    // application's stalls. The readers below do the same.
    const StallWatchdog::Pause reading;
    QTemporaryDir folder;
    if (!writeStream(folder, QStringLiteral("job.pdf"), stream))
        return 0;
    const ProcessResult info = runProcess(QStringLiteral("pdfinfo"), { folder.filePath(QStringLiteral("job.pdf")) });
    if (!info.ok)
        return 0;
    // The tool prints a line such as "Pages:          3"; dropping its first six characters and
    // the blanks leaves 3. A failed write, a failed tool and a missing line all give 0.
    for (const QByteArray &line : info.out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// Renders one page, counted from 1, by passing the same number as first and last. With -singlefile
// the output is page.png, without a page number to guess. At 150 dpi a sheet 612 points wide
// becomes 1275 pixels wide. A failure gives a null image.
QImage pdfPage(const QByteArray &stream, int page, int dpi)
{
    const StallWatchdog::Pause reading;
    QTemporaryDir folder;
    if (!writeStream(folder, QStringLiteral("job.pdf"), stream))
        return QImage();
    const ProcessResult rendered = runProcess(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            folder.filePath(QStringLiteral("job.pdf")), folder.filePath(QStringLiteral("page")) },
        {}, kRoadReaderLimitMs);
    if (!rendered.ok)
        return QImage();
    return QImage(folder.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
}

// The "-" sends the text to standard output. An empty result can mean a document without text or a
// tool that failed; the two are not told apart.
QString pdfText(const QByteArray &stream)
{
    const StallWatchdog::Pause reading;
    QTemporaryDir folder;
    if (!writeStream(folder, QStringLiteral("job.pdf"), stream))
        return QString();
    const ProcessResult text = runProcess(
        QStringLiteral("pdftotext"), { folder.filePath(QStringLiteral("job.pdf")), QStringLiteral("-") });
    return text.ok ? QString::fromUtf8(text.out) : QString();
}

// Returns the first problem found, or an empty string when there is none. The checks build on each
// other: header, file structure, one set of figures for each page, then the strips against those
// figures, and last that the pages hold no text.
QString pclmProblem(const QByteArray &stream)
{
    const StallWatchdog::Pause reading;
    if (!stream.startsWith("%PDF-1.7\n%PCLm 1.0\n"))
        return QStringLiteral("no PCLm header: %1").arg(QString::fromLatin1(stream.left(24).toHex()));
    QTemporaryDir folder;
    if (!writeStream(folder, QStringLiteral("job.pdf"), stream))
        return QStringLiteral("cannot write the stream");
    const QString path = folder.filePath(QStringLiteral("job.pdf"));
    const ProcessResult check = runProcess(QStringLiteral("qpdf"), { QStringLiteral("--check"), path });
    if (!check.ok || check.out.contains("WARNING"))
        return QStringLiteral("qpdf --check: %1%2").arg(QString::fromUtf8(check.out), QString::fromUtf8(check.err));
    // Each page's ticket: its strip height and resolution; its media box in points.
    const auto numbers = [&](const QRegularExpression &pattern) {
        QList<int> found;
        // Latin-1 maps each byte to one character, so the binary image data in the stream cannot
        // upset the search.
        for (auto it = pattern.globalMatch(QString::fromLatin1(stream)); it.hasNext();)
            found << it.next().captured(1).toInt();
        return found;
    };
    const QList<int> stripHeights = numbers(QRegularExpression(QStringLiteral("\\n%      strip-height: (\\d+)\\n")));
    const QList<int> resolutions = numbers(QRegularExpression(QStringLiteral("\\n%      printer-resolution: (\\d+)\\n")));
    QList<QSize> sheets;
    const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[ 0 0 (\\d+) (\\d+) \\]"));
    for (auto it = mediaBox.globalMatch(QString::fromLatin1(stream)); it.hasNext();) {
        const auto match = it.next();
        sheets << QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    const int pages = pdfPageCount(stream);
    // The loops below index these lists by page, so each must have exactly one entry for every
    // page.
    if (pages < 1 || stripHeights.size() != pages || resolutions.size() != pages || sheets.size() != pages)
        return QStringLiteral("%1 pages, %2 strip heights, %3 resolutions, %4 media boxes")
            .arg(pages)
            .arg(stripHeights.size())
            .arg(resolutions.size())
            .arg(sheets.size());
    const ProcessResult list = runProcess(QStringLiteral("pdfimages"), { QStringLiteral("-list"), path });
    if (!list.ok)
        return QStringLiteral("pdfimages -list: %1").arg(QString::fromUtf8(list.err));
    // Sums the heights of each page's strips. With a strip height of 256, 25 full strips and one
    // of 200 make 6600 rows.
    QList<int> rowsOfPage(pages, 0);
    for (const QByteArray &line : list.out.split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        bool isImage = false;
        const int page = columns.value(0).toInt(&isImage);
        // The table's heading and rule do not begin with a number and are passed over here.
        // Columns 3 and 4 are the width and height in pixels.
        if (!isImage || columns.size() < 6 || page < 1 || page > pages)
            continue;
        const int width = columns[3].toInt();
        const int height = columns[4].toInt();
        const double pixelsPerPoint = resolutions[page - 1] / 72.0;
        // The media box is in whole points, so a strip may differ by one point and one pixel. At
        // 600 dpi a sheet of 612 points is 5100 pixels wide, and 5091 to 5109 pass.
        if (std::abs(width - sheets[page - 1].width() * pixelsPerPoint) > pixelsPerPoint + 1)
            return QStringLiteral("a strip of page %1 is %2 pixels wide, the sheet %3 points").arg(page).arg(width).arg(
                sheets[page - 1].width());
        // A strip may be lower than the ticket says, as the last one of a page often is, but not
        // higher.
        if (height < 1 || height > stripHeights[page - 1])
            return QStringLiteral("a strip of page %1 is %2 rows high, the strip height %3")
                .arg(page)
                .arg(height)
                .arg(stripHeights[page - 1]);
        rowsOfPage[page - 1] += height;
    }
    for (int page = 1; page <= pages; ++page) {
        const double sheetRows = sheets[page - 1].height() * resolutions[page - 1] / 72.0;
        // For 792 points at 600 dpi the sheet has 6600 rows, and 3300 to 6609 pass: the strips may
        // leave part of the sheet out, but not more than half, and may run over by no more than
        // rounding explains.
        if (rowsOfPage[page - 1] < sheetRows / 2 || rowsOfPage[page - 1] > sheetRows + resolutions[page - 1] / 72.0 + 1)
            return QStringLiteral("the strips of page %1 cover %2 rows of the sheet's %3")
                .arg(page)
                .arg(rowsOfPage[page - 1])
                .arg(sheetRows);
    }
    // Trimming removes the form feeds pdftotext puts after pages, which would otherwise count as
    // text.
    const QString text = pdfText(stream).trimmed();
    if (!text.isEmpty())
        return QStringLiteral("text on a raster page: %1").arg(text.left(80));
    return QString();
}

// Gives the pages as the reference reader draws them, or an empty list on failure. `error` may be
// null; it is set when the reader fails or was not built.
QList<QImage> pclPages(const QByteArray &stream, QString *error)
{
    const StallWatchdog::Pause reading;
#ifdef PCL_REF_DECODE
    QTemporaryDir folder;
    if (!writeStream(folder, QStringLiteral("job.pcl"), stream))
        return {};
    const ProcessResult decoded = runProcess(
        QStringLiteral(PCL_REF_DECODE), { folder.filePath(QStringLiteral("job.pcl")), folder.filePath(QStringLiteral("page")) });
    if (!decoded.ok) {
        if (error)
            *error = QString::fromUtf8(decoded.err);
        return {};
    }
    return numberedPages(folder, QStringLiteral("page"));
#else
    Q_UNUSED(stream);
    if (error)
        *error = QStringLiteral("the reference PCL reader was not built (libpng missing)");
    return {};
#endif
}

QList<QImage> postScriptPages(const QByteArray &stream, int dpi, QString *error)
{
    const StallWatchdog::Pause reading;
    QTemporaryDir folder;
    if (!writeStream(folder, QStringLiteral("job.ps"), stream))
        return {};
    // Ghostscript's %d numbers the pages from 1 without leading zeros, which is the form
    // numberedPages() looks for. -dBATCH and -dNOPAUSE keep it from waiting for a key after a page
    // or at the end.
    const ProcessResult rendered = runProcess(QStringLiteral("gs"),
        { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
            QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r%1").arg(dpi),
            QStringLiteral("-sOutputFile=") + folder.filePath(QStringLiteral("page-%d.png")),
            folder.filePath(QStringLiteral("job.ps")) });
    if (!rendered.ok) {
        // Both outputs are kept, since Ghostscript reports errors in the document on standard
        // output too.
        if (error)
            *error = QString::fromUtf8(rendered.err + rendered.out);
        return {};
    }
    return numberedPages(folder, QStringLiteral("page"));
}

// Reads the words in a page's picture. The result is empty when there is no page, when the tool
// fails and when it finds no words; `error`, if given, tells which.
QString pageText(const QImage &page, QString *error)
{
    const StallWatchdog::Pause reading;
    QTemporaryDir folder;
    if (page.isNull() || !page.save(folder.filePath(QStringLiteral("page.png")))) {
        if (error)
            *error = QStringLiteral("no page to read");
        return QString();
    }
    // One thread: tesseract's worker threads spin while they wait for each other, which on a loaded
    // machine multiplies its time many times over.
    const ProcessResult read = runProcess(QStringLiteral("env"),
        { QStringLiteral("OMP_THREAD_LIMIT=1"), QStringLiteral("tesseract"),
            folder.filePath(QStringLiteral("page.png")), QStringLiteral("stdout"), QStringLiteral("-l"),
            QStringLiteral("eng") },
        {}, kRoadReaderLimitMs);
    if (!read.ok) {
        if (error)
            *error = QStringLiteral("tesseract (see .ci/packages.txt) exit %1: ").arg(read.exitCode)
                + QString::fromUtf8(read.err);
        return QString();
    }
    if (read.out.trimmed().isEmpty() && error)
        *error = QStringLiteral("tesseract read no words: ") + QString::fromUtf8(read.err);
    // One line of words, whatever the page's layout.
    return QString::fromUtf8(read.out).simplified();
}

// The share of pixels whose grey value is below the limit, from 0 to 1; a pixel exactly at the
// limit is not ink. A null image has none.
double inkShare(const QImage &page, int below)
{
    const StallWatchdog::Pause reading;
    if (page.isNull())
        return 0;
    qint64 ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += qGray(page.pixel(x, y)) < below ? 1 : 0;
    // The area is multiplied in 64 bits, so a very large page does not overflow an int. On a page
    // of 100 by 100, 25 dark pixels give 0.0025.
    return double(ink) / std::max<qint64>(1, qint64(page.width()) * page.height());
}

} // namespace testsupport
