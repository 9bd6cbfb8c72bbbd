#pragma once

// What every road through the started application needs: the application launched on a fresh
// settings folder, taps and typing on what the window shows, waits for a screen, screenshots
// named ROAD-NN-STEP.png in build/road-screens, the interface thread's stall watchdog, and the
// readers of what a fake printer took.

#include "platform/ui/View.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>

class KRApplicationMain;
class QProcess;
namespace platform::ui {
class Window;
class TextField;
}

namespace testsupport {

class FakeNetworkPrinter;

// The longest time the interface thread went without turning its event loop while it ran.
class StallWatchdog
{
public:
    StallWatchdog();
    ~StallWatchdog();
    StallWatchdog(const StallWatchdog &) = delete;
    StallWatchdog &operator=(const StallWatchdog &) = delete;
    qint64 longestMs() const { return m_longest; }
    // Prints the figure under the name in the test's output, with the step it ended in and every
    // step that held the thread longer than a frame.
    void report(const char *what) const;

    // What the road does now (a tap, a shot, a program handed a file): a stall is told under the
    // step during which it ended.
    static void setStep(const QString &step);
    static QString step();
    QString longestStep() const { return m_longestStep; }
    // The steps that held the thread longer than a frame: each one's longest stall and how many.
    struct StepStalls
    {
        QString step;
        qint64 longestMs = 0;
        int count = 0;
    };
    QList<StepStalls> stallsOverAFrame() const { return m_overAFrame; }
    static constexpr qint64 kFrameMs = 16;

    // While one lives, no watchdog counts: the road itself reads results on the interface
    // thread (PDF, PCL and PostScript readers, OCR, pixel counts), which is no stall of the
    // application's. Pauses nest.
    class Pause
    {
    public:
        Pause();
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;
    };
    static bool isPaused();

private:
    void tick();

    QTimer m_ticker;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    QString m_longestStep;
    QList<StepStalls> m_overAFrame;
};

class ApplicationRoad : public ::testing::Test
{
public:
    // The view and every view above it are on show (none hidden, none faded out).
    static bool isShown(const QWidget *view);
    // A label's text or a button's title; empty for other views.
    static QString textOf(const platform::ui::View *view);

protected:
    // Fresh defaults (the welcome screens put away), the program's start for a phone (animations at
    // once, as for a screenshot), the screens folder made.
    void SetUp() override;
    void TearDown() override;
    ApplicationRoad();
    ~ApplicationRoad() override;

    // Phone (375x667) or tablet (1024x768, landscape), set up as the program sets itself up.
    static void setDevice(bool tablet);
    // The application started, its window shown.
    void launch();
    // Other programs hand their URLs to the started application as to a running `orvio`.
    void listenForOpenedURLs();
    // `orvio ARGUMENTS` started beside the running application, as a person would from a terminal
    // or a file manager; its exit code (-1 when it did not end), its output in `output`.
    int runOrvio(const QStringList &arguments, QString *output = nullptr, int limitMs = 60000);
    // The same without waiting for its end: the program runs beside the road (null when it was not built).
    static std::unique_ptr<QProcess> startOrvio(const QStringList &arguments);
    platform::ui::Window &window();

    // --- What the window shows -------------------------------------------------------------
    // The shown view whose text (a label's or a button's title) is the text, which a tap at its
    // centre reaches.
    platform::ui::View *findText(const QString &text) const;
    // Every text on show, alerts included, for failure messages.
    QStringList shownTexts() const;
    QString shownTextsJoined() const { return shownTexts().join(QStringLiteral(" | ")); }
    // The text is there to tap.
    bool waitForText(const QString &text, int limitMs = 20000) const;
    // The text is on show, maybe under an alert.
    bool waitForShown(const QString &text, int limitMs = 20000) const;
    bool waitForGone(const QString &text, int limitMs = 20000) const;
    // The 'The account "..." was added.' toast has ended by itself, so the screens after it are shot
    // as a person sees them.
    bool waitForAddedToastGone(int limitMs = 20000) const;
    // A button with the title is there to tap and takes taps (not greyed out).
    bool waitForEnabled(const QString &text, int limitMs = 20000) const;
    // A shown web view has drawn: the window's own pixels show ink where the view shows in it (a
    // view the window clips away or covers does not count). The engine draws a moment after the
    // page has loaded, so a shot of a message, note or terms waits for this.
    bool waitForWebViewInk(int limitMs = 30000);
    // The same, and the window's picture that showed the ink saved under the name, as shot() does.
    bool shotWithWebViewInk(const QString &name, int limitMs = 30000);
    bool isTappable(platform::ui::View *view);
    // The shown text field whose placeholder (or text) is the one given.
    platform::ui::TextField *findField(const QString &placeholderOrText) const;

    // --- Taps and typing ------------------------------------------------------------------
    // A person's pace: the screen a tap brought turns its loop for a moment before the next tap.
    // The text or view is tapped where it shows after that moment: a list whose rows move up
    // meanwhile (its "Loading..." line going away) is not tapped where a row was.
    void tapText(const QString &text);
    void tapView(platform::ui::View *view);
    void tapAt(const QPoint &point);
    // Milliseconds since the last of those taps reached the window (after its pace).
    static qint64 msSinceLastTap();
    // The navigation bar's back button (or first left item), or a right item counted from the right.
    platform::ui::View *barItem(bool back, int index = 0);
    void tapBack();
    void tapRightBarItem(int index);
    // Taps the field and types the text into what has the keyboard focus then.
    void typeInto(const QString &placeholderOrText, const QString &text);
    void typeInto(platform::ui::TextField *field, const QString &text);
    // The shown text fields, from the top of the window down.
    QList<platform::ui::TextField *> shownFields() const;
    // Keys typed into the widget with the keyboard focus.
    void typeText(const QString &text);
    void pressReturn();

    // --- Screenshots ----------------------------------------------------------------------
    // build/road-screens/<prefix>-<name>.png; the prefix names the road ("ROAD-01"), the name
    // its step ("03-preview").
    void shot(const QString &name);
    QString prefix = QStringLiteral("road");

    // --- Printers ---------------------------------------------------------------------------
    // Starts the fake printer and points the application at its management and status ports. A
    // printer that is not announced over DNS-SD fails the road with the reason.
    void startPrinter(FakeNetworkPrinter &printer);

    // --- Steps every printing road takes --------------------------------------------------
    // The first preview explains its buttons; a tap on a hint puts them away. The hints are
    // screenshot under the name when they show.
    void putAwayPreviewHints(const QString &hintsShot);
    // Waits for the preview's printer hint when it is due: true once shown, false once the preview
    // has appeared without it.
    bool waitForPreviewHint(const QString &hint);
    bool previewHasAppeared();
    // The same for the printer list's hint (phones only): false once the list has appeared without it.
    bool waitForPrintersHint(const QString &hint);
    // From a preview, the printer list through the printer under the preview: the printer chosen
    // and back to the preview. The list (and its hints, the first time) screenshot under the names.
    void choosePrinterFromPreview(const QString &printerName, const QString &listShot, const QString &hintsShot);
    // The same from a preview that shows another printer under it.
    void choosePrinterFromPreview(
        const QString &shownPrinter, const QString &printerName, const QString &listShot, const QString &hintsShot);
    // After Print: the printer has read the whole job, the rating question (the first print asks for
    // one) put away, screenshot under the name when given, and "Printing complete" on top.
    void seePrintingComplete(FakeNetworkPrinter &printer, const QString &rateShot = QString(), int limitMs = 120000);
    // The same for a print that goes to no fake printer (a cloud printer).
    void seePrintingComplete(const QString &rateShot, int limitMs = 120000);
    // The stream of the next job the printer read to its end (the printer takes one job after
    // another: call setAcceptsAgain(true) on its sink first); empty when none came.
    static QByteArray takeJob(FakeNetworkPrinter &printer, int limitMs = 30000);
    // Back to the home screen and through its bell to the job history.
    void openHistory();
    // The history row of the job shows its end (a status icon) and no spinner.
    void expectEndedRow(const QString &name);

    QDir screensFolder;
    std::unique_ptr<KRApplicationMain> main;

private:
    // The moment between two taps.
    static void pace();
    // The window's picture once it shows a web view's ink; null when none came in time.
    QImage windowWithWebViewInk(int limitMs);
};

// --- Readers of a printer's stream -------------------------------------------------------------
// The pages of a PDF (PCLm) stream, through pdfinfo; 0 when unreadable.
int pdfPageCount(const QByteArray &stream);
// A page of a PDF (PCLm) stream as a picture, through pdftoppm (1-based).
QImage pdfPage(const QByteArray &stream, int page = 1, int dpi = 20);
// The text of a PDF stream, through pdftotext.
QString pdfText(const QByteArray &stream);
// What keeps a stream from being PCLm, empty when it is: the PDF 1.7 file whose second line is
// "%PCLm 1.0", a sound PDF (qpdf --check), every page a stack of image strips of the sheet's width no
// taller than the strip height its job ticket announces, covering the sheet, and no text.
QString pclmProblem(const QByteArray &stream);
// The pages of a PJL + PCL raster stream, through the reference reader; empty with the reason in
// `error` when it cannot be read.
QList<QImage> pclPages(const QByteArray &stream, QString *error = nullptr);
// The pages of a PostScript stream, through ghostscript at the resolution; empty with the reason.
QList<QImage> postScriptPages(const QByteArray &stream, int dpi = 50, QString *error = nullptr);
// The words on a printed page, read by optical character recognition (tesseract); empty with the
// reason when it cannot be read.
QString pageText(const QImage &page, QString *error = nullptr);
// The share of a page's pixels darker than the grey level (ink on it).
double inkShare(const QImage &page, int below = 160);

} // namespace testsupport
