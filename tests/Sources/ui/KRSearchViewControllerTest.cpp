#include "UIFixture.h"

#include "Sources/ui/KRSearchViewController.h"
#include "Sources/ui/KRTextField.h"

#include "platform/ui/Button.h"

#include <QtCore/QStringList>
#include <QtWidgets/QLineEdit>

namespace {

class RecordingSearch : public KRSearchViewController
{
public:
    void viewWillAppear(bool animated) override
    {
        KRSearchViewController::viewWillAppear(animated);
        log << QStringLiteral("willAppear");
    }
    void viewDidDisappear(bool animated) override
    {
        KRSearchViewController::viewDidDisappear(animated);
        log << QStringLiteral("didDisappear");
    }
    QStringList log;
};

class RecordingDelegate : public KRSearchViewControllerDelegate
{
public:
    void searchViewControllerDidCancel(KRSearchViewController *) override { log << QStringLiteral("cancel"); }
    void searchViewControllerDidSearch(KRSearchViewController *) override { log << QStringLiteral("search"); }
    void searchViewControllerDidRefresh(KRSearchViewController *) override { log << QStringLiteral("refresh"); }
    void searchViewControllerDidChangeSearchString(KRSearchViewController *, const QString &string) override
    {
        log << QStringLiteral("change '%1'").arg(string);
    }
    QStringList log;
};

class KRSearchViewControllerTest : public KRUITest
{
protected:
    void type(const QString &text)
    {
        QLineEdit *edit = search->searchBar()->textField()->lineEdit();
        edit->setText(text);
        emit edit->textEdited(text);
    }

    std::shared_ptr<RecordingSearch> search = std::make_shared<RecordingSearch>();
    RecordingDelegate delegate;
};

} // namespace

TEST_F(KRSearchViewControllerTest, ReportsTypingSearchAndCancelInOrder)
{
    search->setDelegate(&delegate);
    search->presentInView(window.get(), QRectF(0, 64, 375, 603), false);

    type(QStringLiteral("pr"));
    emit search->searchBar()->textField()->lineEdit()->returnPressed();
    type(QString(""));
    emit search->searchBar()->textField()->lineEdit()->returnPressed(); // empty: no search
    type(QStringLiteral("x"));
    search->searchBar()->cancelButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    search->notifyDelegateDidRefresh();
    EXPECT_EQ(delegate.log,
        (QStringList { "change 'pr'", "search", "change ''", "change 'x'", "change ''", "cancel", "refresh" }));
    EXPECT_EQ(search->searchString(), QStringLiteral("x"));
}

TEST_F(KRSearchViewControllerTest, PresentsOnceAndDismissesAfterTheFade)
{
    search->setSearchPlaceholder(QStringLiteral("Printer name"));
    search->presentInView(window.get(), QRectF(0, 64, 375, 603), true);
    search->presentInView(window.get(), QRectF(0, 0, 100, 100), true);
    platform::ui::View *root = search->view();
    EXPECT_EQ(root->frame(), QRectF(0, 64, 375, 603));
    EXPECT_EQ(search->log, QStringList { "willAppear" });
    EXPECT_EQ(search->searchBar()->placeholder(), QStringLiteral("Printer name"));
    EXPECT_TRUE(search->searchBar()->showsCancelButton());
    EXPECT_EQ(search->searchBarFrame(), QRectF(0, -1, 375, 46));
    EXPECT_EQ(search->contentFrame(), QRectF(0, 45, 375, 603 - 45));
    settle();

    search->dismissAnimated(true);
    EXPECT_TRUE(root->superview());
    advance(100);
    EXPECT_TRUE(root->superview());
    settle();
    EXPECT_FALSE(root->superview());
    EXPECT_EQ(search->log, (QStringList { "willAppear", "didDisappear" }));
    search->dismissAnimated(false); // detached: nothing
    EXPECT_EQ(search->log.size(), 2);
}

TEST(KRTextFieldTest, InsetsAndOffsetsMoveTheRectangles)
{
    KRTextField field(QRectF(0, 0, 200, 30));
    field.setTextInsets(platform::ui::EdgeInsets(8, 0, 8, 0));
    const QRectF bounds = field.bounds();
    EXPECT_EQ(field.textRectForBounds(bounds), QRectF(8, 0, 184, 30));
    EXPECT_EQ(field.editingRectForBounds(bounds), QRectF(8, 0, 184, 30));
    EXPECT_EQ(field.placeholderRectForBounds(bounds), QRectF(8, 0, 192, 30));

    const QRectF clear = field.clearButtonRectForBounds(bounds);
    field.setClearButtonOffset(QPointF(-3, 1));
    EXPECT_EQ(field.clearButtonRectForBounds(bounds), clear.translated(-3, 1));

    field.setLeftView(new platform::ui::View(QRectF(0, 0, 20, 20)));
    field.setLeftViewMode(platform::ui::TextField::ViewMode::Always);
    const QRectF left = field.leftViewRectForBounds(bounds);
    field.setLeftViewOffset(QPointF(4, -2));
    EXPECT_EQ(field.leftViewRectForBounds(bounds), left.translated(4, -2));
}
