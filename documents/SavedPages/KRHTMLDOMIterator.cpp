/*
 * Drives a script inside a web page and turns its text answers into delegate calls. Scripts wait
 * in one queue and run one at a time, since each relies on page state left by the one before. A
 * walk from iterate() reports the document facts and the head, then asks for style rules and after
 * them for elements, portion by portion with a timer pause between portions. Each portion is split
 * into commands, which runCommand() maps to reports. A report may stop or destroy the iterator, so
 * callbacks test a weak reference to m_alive and the walk number before going on.
 */
#include "documents/SavedPages/KRHTMLDOMIterator.h"

#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/web/WebView.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <utility>

namespace {

// Returns the page script to its start state; sent once the script is in place and again by
// stop().
const QString ResetScript = QStringLiteral("gGBWebPageIterator.reset();");
constexpr std::chrono::milliseconds PortionPause(10);

// Fields past the end or empty are absent (null).
QString field(const QStringList &fields, int index)
{
    return index < fields.size() && !fields.at(index).isEmpty() ? fields.at(index) : QString();
}

// A missing value joined into text by JavaScript reads "undefined", so that word counts as absent
// in any letter case.
QString definedField(const QStringList &fields, int index)
{
    const QString value = field(fields, index);
    return value.compare(QLatin1String("undefined"), Qt::CaseInsensitive) == 0 ? QString() : value;
}

// Accepts only absolute addresses: "about:blank" passes because it has a scheme, while "page.html"
// or an empty answer gives an empty QUrl.
QUrl addressFromAnswer(const QString &answer)
{
    const QUrl URL(answer, QUrl::StrictMode);
    return URL.isValid() && !URL.isRelative() ? URL : QUrl();
}

// A JavaScript string literal of the text.
QString scriptLiteral(const QString &text)
{
    // QJsonDocument takes an array or object at the top, so the text is wrapped in an array and
    // the brackets are cut off. For a"b the array is ["a\"b"], 8 characters; mid(1, 6) leaves
    // "a\"b" with its quotes and escape.
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

} // namespace

KRHTMLDOMIterator::KRHTMLDOMIterator(platform::WebView *webView)
    : m_webView(webView)
{
    QPointer<platform::WebView> view(webView);
    // The evaluator must call done once for each script, even when the view is gone, because
    // evaluateNext() starts nothing more until the answer arrives.
    m_evaluator = [view](const QString &script, std::function<void(const QString &)> done) {
        if (view) {
            // A view destroyed before it answers answers nothing, so the walk still ends.
            struct Once
            {
                std::function<void(const QString &)> done;
                QMetaObject::Connection destroyed;
                void answer(const QString &text)
                {
                    // The connection's closure holds this object, so without the disconnect every
                    // answered script would stay in memory until the view is destroyed.
                    QObject::disconnect(destroyed);
                    // Emptying done before the call makes a second answer harmless: whichever
                    // comes first, the view's reply or its destruction, wins.
                    if (auto call = std::exchange(done, nullptr))
                        call(text);
                }
            };
            auto once = std::make_shared<Once>();
            once->done = std::move(done);
            once->destroyed = QObject::connect(view.data(), &QObject::destroyed, [once] {
                platform::RunLoop::main()->perform([once] { once->answer(QString()); });
            });
            // Answered from the main loop: a view being destroyed answers from inside its destructor.
            view->evaluateJavaScript(script, [once](const QString &answer) {
                platform::RunLoop::main()->perform([once, answer] { once->answer(answer); });
            });
            return;
        }
        // A view that went away answers nothing.
        platform::RunLoop::main()->perform([done = std::move(done)] { done(QString()); });
    };
    // Queued in the constructor so that the page script is set up ahead of anything iterate() asks
    // for.
    prepareScript();
}

// The given evaluator has to answer every script, with an empty string if need be; one left
// unanswered holds up the whole queue.
KRHTMLDOMIterator::KRHTMLDOMIterator(Evaluator evaluator)
    : m_evaluator(std::move(evaluator))
{
    prepareScript();
}

// Cancels the portions still waiting on a timer. Answers still on their way find the weak
// reference to m_alive expired and are dropped without running their callbacks.
KRHTMLDOMIterator::~KRHTMLDOMIterator()
{
    *m_alive = false;
    for (const quint64 timer : std::as_const(m_timers))
        platform::Scheduler::current().cancel(timer);
}

const QString &KRHTMLDOMIterator::extractionScript()
{
    // The resource is read once. A failed read is remembered too and leaves an empty script, which
    // prepareScript() does not evaluate.
    if (!m_scriptRead) {
        m_scriptRead = true;
        const auto data = platform::Bundle::main().dataForResource(QStringLiteral("DOMExtraction"), QStringLiteral("js"));
        if (data)
            m_extractionScript = QString::fromUtf8(*data);
    }
    return m_extractionScript;
}

// Relies on the queue's order. If iterate() has already queued its title request when the probe
// answers "no", the extraction script and the reset still go in front of it, because they are
// requested from within the probe's callback.
void KRHTMLDOMIterator::prepareScript()
{
    // Several iterators on one page share the script it already holds.
    evaluate(QStringLiteral("window.gGBWebPageIterator ? 'yes' : 'no'"), [this](const QString &answer) {
        if (answer != QLatin1String("yes") && !extractionScript().isEmpty())
            evaluate(extractionScript(), nullptr);
        evaluate(ResetScript, nullptr);
    });
}

// A null done is allowed for scripts whose answer does not matter.
void KRHTMLDOMIterator::evaluate(const QString &script, std::function<void(const QString &)> done)
{
    m_pending.emplace_back(script, std::move(done));
    evaluateNext();
}

void KRHTMLDOMIterator::evaluateNext()
{
    if (m_evaluating || m_pending.empty())
        return;
    auto [script, done] = std::move(m_pending.front());
    m_pending.pop_front();
    // Set before the call, so that an evaluator answering at once, from inside the call, still
    // finds a consistent state.
    m_evaluating = true;
    std::weak_ptr<bool> alive = m_alive;
    m_evaluator(script, [this, alive, done = std::move(done)](const QString &answer) {
        // Since done is skipped once the iterator is gone, callbacks passed to evaluate() may
        // capture a bare this.
        if (alive.expired())
            return;
        // What the answer asks for goes before what was queued earlier, so that each walk step
        // follows the one it comes from.
        std::deque<std::pair<QString, std::function<void(const QString &)>>> queued;
        // With B and C waiting, an answer to A that asks for D gives the order D, B, C: the queue
        // is set aside here, done adds D to the empty one, and B and C are appended after it.
        queued.swap(m_pending);
        if (done)
            done(answer);
        if (alive.expired())
            return;
        for (auto &entry : queued)
            m_pending.push_back(std::move(entry));
        // Cleared only after the earlier entries are back; until then evaluate() calls made by
        // done just queue, and cannot start out of order.
        m_evaluating = false;
        evaluateNext();
    });
}

void KRHTMLDOMIterator::iterate()
{
    if (m_stopped)
        return;
    // A new number outdates the callbacks of an earlier walk, which carry their own number and
    // compare it through isCurrent().
    const quint64 walk = ++m_walk;
    // Filled in the order the scripts are queued: 0 is the title, 1 the type, 2 the address and 3
    // the base address. Reordering the evaluate() calls would mix them up.
    auto facts = std::make_shared<QStringList>();
    const auto collect = [facts](const QString &answer) { facts->append(answer); };
    evaluate(QStringLiteral("gGBWebPageIterator.documentTitle();"), collect);
    evaluate(QStringLiteral("gGBWebPageIterator.documentType();"), collect);
    evaluate(QStringLiteral("gGBWebPageIterator.documentURL();"), collect);
    evaluate(QStringLiteral("gGBWebPageIterator.documentBaseURL();"), [this, walk, facts](const QString &answer) {
        if (!isCurrent(walk))
            return;
        facts->append(answer);
        if (m_delegate) {
            m_delegate->DOMIteratorDidStartDocument(
                this, facts->value(0), facts->value(1), addressFromAnswer(facts->value(2)), addressFromAnswer(answer));
        }
    });
    evaluate(QStringLiteral("gGBWebPageIterator.documentHead();"), [this, walk](const QString &answer) {
        if (!isCurrent(walk))
            return;
        std::weak_ptr<bool> alive = m_alive;
        if (m_delegate)
            m_delegate->DOMIteratorDidObtainHTMLHead(this, answer);
        // The weak reference must be tested first, as isCurrent() works on the iterator, which the
        // delegate may just have destroyed.
        if (alive.expired() || !isCurrent(walk))
            return;
        m_hasEnclosedStyleSheet = false;
        if (m_delegate)
            m_delegate->DOMIteratorDidStartStylesIteration(this);
        if (alive.expired() || !isCurrent(walk))
            return;
        evaluate(QStringLiteral("gGBWebPageIterator.beginStylesIteration();"), [this, walk](const QString &answer) {
            // The second isCurrent() catches a delegate that stopped the walk while the command
            // was being reported; runCommand() returns false only for a destroyed iterator.
            if (!isCurrent(walk) || !runCommand(answer) || !isCurrent(walk))
                return;
            if (answer.isEmpty() || answer == QLatin1String("endStylesIteration"))
                startElementsPhase(walk);
            else
                nextStylesPortion(walk);
        });
    });
}

void KRHTMLDOMIterator::nextStylesPortion(quint64 walk)
{
    if (!isCurrent(walk))
        return;
    evaluate(QStringLiteral("gGBWebPageIterator.nextPortionOfStyleRules(%1)").arg(StyleRulesPortion),
        [this, walk](const QString &answer) {
            if (!isCurrent(walk))
                return;
            // An empty answer also ends the phase, without a DidFinishStylesIteration report. This
            // is how a walk on a vanished view still moves on to its end.
            if (answer.isEmpty()) {
                startElementsPhase(walk);
                return;
            }
            if (!runPortion(answer, QStringLiteral("endStylesIteration")))
                startElementsPhase(walk);
            else if (isCurrent(walk))
                schedulePortion(Phase::Styles, walk);
        });
}

void KRHTMLDOMIterator::startElementsPhase(quint64 walk)
{
    if (!isCurrent(walk))
        return;
    evaluate(QStringLiteral("gGBWebPageIterator.beginElementsIteration();"), [this, walk](const QString &answer) {
        if (!isCurrent(walk) || !runCommand(answer) || !isCurrent(walk))
            return;
        // When the page has no elements, runCommand() has already reported the end of the
        // iteration, so only the end of the document is left to report.
        if (answer.isEmpty() || answer == QLatin1String("endOfElementsIteration"))
            finishDocument();
        else
            nextElementsPortion(walk);
    });
}

void KRHTMLDOMIterator::nextElementsPortion(quint64 walk)
{
    if (!isCurrent(walk))
        return;
    evaluate(QStringLiteral("gGBWebPageIterator.nextPortionOfElements(%1)").arg(ElementsPortion),
        [this, walk](const QString &answer) {
            if (!isCurrent(walk))
                return;
            // The document is finished on an empty answer as well, so the delegate gets its final
            // report even if the end command never came.
            if (answer.isEmpty() || !runPortion(answer, QStringLiteral("endOfElementsIteration")))
                finishDocument();
            else if (isCurrent(walk))
                schedulePortion(Phase::Elements, walk);
        });
}

// False when the portion held the end command (the rest is dropped) or the walk cannot go on.
bool KRHTMLDOMIterator::runPortion(const QString &answer, const QString &endCommand)
{
    const quint64 walk = m_walk;
    for (const QString &command : answer.split(OutputSeparator)) {
        if (!runCommand(command))
            return true; // isCurrent() stops the caller
        if (!isCurrent(walk))
            return true;
        // Tested after the command has run, so the end itself is reported, and after the walk was
        // found current, so on false the caller may start the next phase directly.
        if (command == endCommand)
            return false;
    }
    return true;
}

void KRHTMLDOMIterator::schedulePortion(Phase phase, quint64 walk)
{
    std::weak_ptr<bool> alive = m_alive;
    // Shared because the timer's number is known only after schedule() returns, while the callback
    // needs it to take itself off m_timers.
    auto id = std::make_shared<platform::Scheduler::TimerId>(0);
    *id = platform::Scheduler::current().schedule(PortionPause, nullptr, [this, alive, phase, walk, id] {
        if (alive.expired())
            return;
        m_timers.removeAll(*id);
        // A timer that fires after stop() does no harm: both methods check isCurrent(walk) before
        // asking the page for more.
        if (phase == Phase::Styles)
            nextStylesPortion(walk);
        else
            nextElementsPortion(walk);
    });
    m_timers.append(*id);
}

void KRHTMLDOMIterator::finishDocument()
{
    if (m_delegate)
        m_delegate->DOMIteratorDidFinishDocument(this);
}

// Splits a command into its name and fields, such as name, tag, attributes, styles and text for
// "singleElement:", and makes the matching report. Empty and unknown commands are ignored and
// return true. False means the iterator was destroyed during a report and must not be touched
// again.
bool KRHTMLDOMIterator::runCommand(const QString &command)
{
    if (command.isEmpty())
        return true;
    std::weak_ptr<bool> alive = m_alive;
    const QStringList fields = command.split(FieldSeparator);
    const QString &name = fields.first();
    KRHTMLDOMIteratorDelegate *delegate = m_delegate;
    if (name == QLatin1String("beginStylesIteration")) {
        m_hasEnclosedStyleSheet = false;
        if (delegate)
            delegate->DOMIteratorDidStartStylesIteration(this);
    } else if (name == QLatin1String("beginStyleSheet:")) {
        if (delegate)
            delegate->DOMIteratorDidBeginStylesheetWithMedia(
                this, definedField(fields, 1), definedField(fields, 2), field(fields, 3) == QLatin1String("yes"));
        if (alive.expired())
            return false;
        m_hasEnclosedStyleSheet = true;
    } else if (name == QLatin1String("beginStyleSheetRule:")) {
        const QString rule = field(fields, 1);
        if (rule.isNull()) {
            // The error does not end the command: the null rule is still passed to the delegate
            // afterwards.
            reportError(QStringLiteral("No css text is specified for rule"));
            if (alive.expired())
                return false;
        }
        if (m_delegate)
            m_delegate->DOMIteratorDidObtainStyleRule(this, rule);
    } else if (name == QLatin1String("endStyleSheet")) {
        if (delegate)
            delegate->DOMIteratorDidEndStyleSheet(this);
    } else if (name == QLatin1String("endStylesIteration")) {
        if (m_hasEnclosedStyleSheet && delegate) {
            delegate->DOMIteratorDidEndStyleSheet(this);
            if (alive.expired())
                return false;
        }
        // Read again from the member, since the report just made may have replaced or cleared the
        // delegate.
        if (m_delegate)
            m_delegate->DOMIteratorDidFinishStylesIteration(this);
        if (alive.expired())
            return false;
        m_hasEnclosedStyleSheet = false;
    } else if (name == QLatin1String("beginOfElementsIteration")) {
        if (delegate)
            delegate->DOMIteratorDidStartElementsIteration(this);
    } else if (name == QLatin1String("endOfElementsIteration")) {
        if (delegate)
            delegate->DOMIteratorDidFinishElementsIteration(this);
    } else if (name == QLatin1String("beginContainerElement:") || name == QLatin1String("endContainerElement:")
        || name == QLatin1String("singleElement:")) {
        const QString tag = field(fields, 1);
        if (tag.isNull()) {
            // As with rules, the element is still reported after the error, with a null tag.
            reportError(QStringLiteral("Empty tag name for container"));
            if (alive.expired())
                return false;
        }
        if (!m_delegate)
            return true;
        if (name == QLatin1String("beginContainerElement:"))
            m_delegate->DOMIteratorDidBeginContainerElement(this, tag, field(fields, 2), field(fields, 3));
        else if (name == QLatin1String("endContainerElement:"))
            m_delegate->DOMIteratorDidEndContainerElement(this, tag);
        else
            m_delegate->DOMIteratorDidObtainSingleElement(this, tag, field(fields, 2), field(fields, 3), field(fields, 4));
    }
    return !alive.expired();
}

void KRHTMLDOMIterator::reportError(const QString &message)
{
    if (m_delegate)
        m_delegate->DOMIteratorDidReportError(this, platform::makeError(QStringLiteral("NSPOSIXErrorDomain"), -1, message));
}

void KRHTMLDOMIterator::stop()
{
    if (m_stopped)
        return;
    // Set before the reset is queued. Scripts already waiting still run, but walk callbacks check
    // isCurrent() before they report.
    m_stopped = true;
    evaluate(ResetScript, nullptr);
}

void KRHTMLDOMIterator::setDocumentForFrame(const QString &frameID, std::function<void(bool)> done)
{
    std::weak_ptr<bool> alive = m_alive;
    if (frameID.isEmpty()) {
        // Answers from the main loop rather than inside the call, so the caller sees done run
        // later here too, as with a real view.
        platform::RunLoop::main()->perform([alive, done = std::move(done)] {
            if (!alive.expired() && done)
                done(false);
        });
        return;
    }
    // The id is the page's own text: it goes into the script only as a string literal.
    evaluate(QStringLiteral("gGBWebPageIterator.setCurrentDocument(%1);").arg(scriptLiteral(frameID)),
        [done = std::move(done)](const QString &answer) {
            // Only the exact answer "true" counts as a switch; an empty answer from a vanished
            // view gives false.
            if (done)
                done(answer == QLatin1String("true"));
        });
}

void KRHTMLDOMIterator::resetDocumentToParent()
{
    // Goes through the same queue, so scripts queued after it run against the parent document
    // without waiting for an answer here.
    evaluate(QStringLiteral("gGBWebPageIterator.setCurrentDocument(null);"), nullptr);
}
