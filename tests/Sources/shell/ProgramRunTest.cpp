#include "Sources/shell/ProgramRun.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the ordinary events it is sent.
class EventCounter : public QObject
{
public:
    int received = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            ++received;
        return QObject::event(event);
    }
};

} // namespace

// A run drawn without an event loop (a screenshot) drops views with deleteLater() as it goes: ending
// the run deletes them, and what they own, while the application still stands, and still drops the
// rest of the queued work unrun.
TEST(ProgramRunTest, LeftoversDeleteWhatWasHandedToDeleteLaterAndDropOtherQueuedWork)
{
    auto window = std::make_unique<QWidget>();
    auto *dropped = new QWidget(window.get());
    auto *owned = new QObject(dropped);
    const QPointer<QWidget> droppedWatch(dropped);
    const QPointer<QObject> ownedWatch(owned);
    dropped->setParent(nullptr);
    dropped->deleteLater();
    EventCounter counter;
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    // Turning the main thread outside exec() does not delete it.
    QCoreApplication::processEvents();
    ASSERT_TRUE(droppedWatch);
    EXPECT_EQ(counter.received, 1);
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    window.reset();

    {
        const ProgramRun::Leftovers leftovers;
    }
    EXPECT_FALSE(droppedWatch);
    EXPECT_FALSE(ownedWatch);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.received, 1);
}
