/*
 * Checks how an e-mail message becomes a list row and a message header: the date, sender and
 * attachment-count values, the cell chosen per device, and the places of labels, badge and unread
 * mark. Messages come from a bare header string, which leaves their structure unknown, or from a
 * fixture file whose body is parsed. The layout tests give a view its frame, fill it from the
 * message, lay it out where needed and read the resulting frames. The device idiom is shared state
 * that the factories follow, so it has to be set before a cell or description view is asked for.
 */
#include "KREmailMessageDescriptionView.h"
#include "KREmailMessageHeaderView.h"
#include "KREmailMessageTableViewCell.h"
#include "KREmailMessageUIAdditions.h"
#include "KRIPWorksEmailMessage.h"
#include "KRIPWorksEmailMessageBodyPart.h"

#include "Sources/Controllers/ContentSources/Message/KRNumberOfAttachmentsView.h"
#include "TestSupport.h"
#include "platform/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/Sources/ui/UIFixture.h"

#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>

#include <gtest/gtest.h>

namespace {

// Builds a message from header text alone. No body is set, so the attachment structure stays
// unknown. Callers write CRLF between the header lines, the line end that MIME uses.
KREmailMessageBasePtr cellsTestMessage(const QString &headers)
{
    return std::make_shared<KREmailMessageBase>(KRMIMEHeaders::MIMEHeadersFromString(headers));
}

// A fixture message with its structure parsed, as a fetched body leaves it.
KREmailMessageBasePtr cellsFixtureMessage(const QString &name)
{
    const QString path
        = testsupport::sourcePath(QStringLiteral("tests/Sources/Controllers/ContentSources/Email/fixtures/") + name);
    QByteArray text = testsupport::readFile(path);
    // Line ends are reduced to LF first, so the blank line after the headers is found whether the
    // fixture is stored with LF or CRLF. The header block then goes back to CRLF before it is
    // parsed.
    text.replace("\r\n", "\n");
    const QByteArray headers = text.left(text.indexOf("\n\n")).replace("\n", "\r\n");
    auto message = std::make_shared<KRIPWorksEmailMessage>(QString::fromUtf8(headers));
    auto body = std::make_shared<KRIPWorksEmailMessageBodyPart>(QString(), true);
    // The body part is given the whole file, headers included, while the message got the header
    // block alone. It is parsed before the message takes it, so the attachments are known by the
    // time a test asks for them.
    body->setEncodedFile(KRFile::fileWithPath(path));
    body->parse();
    message->setBody(body);
    return message;
}

// Writes a date in the form of a Date header. Converting to UTC first is what makes the fixed
// +0000 true: a local 08:05 in a zone two hours ahead of UTC is written as 06:05:00 +0000, and the
// code under test has to bring it back to local time. The C locale keeps day and month names
// English whatever the default locale is.
QString mailDate(const QDateTime &date)
{
    return QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, d MMM yyyy HH:mm:ss +0000"));
}

// Gives the y of a label's text baseline in the coordinates of another view. A frame is relative
// to the superview, so the label's top is converted from there, and the label must have one. The
// baseline is taken as one font descent above the bottom edge, which holds for a label as high as
// its single line of text.
qreal baselineOf(const platform::ui::Label *label, const platform::ui::View *in)
{
    const QPointF top = label->superview()->convertPointToView(label->frame().topLeft(), in);
    return top.y() + label->frame().height() - QFontMetricsF(label->font()).descent();
}

class EmailMessageCellsTest : public KRUITest
{
};

} // namespace

TEST_F(EmailMessageCellsTest, DateTextIsTheTimeForTodayAndTheDateOtherwise)
{
    // A fixed "now" keeps the result independent of the day on which the test runs.
    const QDateTime now(QDate(2026, 12, 14), QTime(15, 30));
    const QLocale saved;
    // The expected texts hold English month names, so the default locale is C during the test. The
    // checks in between are EXPECTs, which do not leave the test early, so the saved locale is put
    // back at the end.
    QLocale::setDefault(QLocale::c());
    struct Case
    {
        const char *name;
        QDateTime date;
        QString expected;
    };
    // Two of the cases share day number 14 with now but differ in month or year. A comparison of
    // the day of the month alone would wrongly give them a time.
    const QList<Case> cases {
        { "earlier today, no seconds", QDateTime(QDate(2026, 12, 14), QTime(8, 5, 42)), "08:05" },
        { "yesterday", QDateTime(QDate(2026, 12, 13), QTime(23, 59)), "13 Dec 2026" },
        { "same day another month", QDateTime(QDate(2026, 11, 14), QTime(8, 5)), "14 Nov 2026" },
        { "same day another year", QDateTime(QDate(2025, 12, 14), QTime(8, 5)), "14 Dec 2025" },
    };
    for (const Case &c : cases) {
        const auto message = cellsTestMessage(QStringLiteral("Date: %1\r\n").arg(mailDate(c.date)));
        EXPECT_EQ(EmailMessageUIAdditions::dateString(*message, now), c.expected) << c.name;
    }
    // Without a Date header the text is empty; no current time is put in its place.
    EXPECT_EQ(EmailMessageUIAdditions::dateString(*cellsTestMessage(QStringLiteral("Subject: x\r\n")), now), QString());
    QLocale::setDefault(saved);
}

TEST_F(EmailMessageCellsTest, SenderTextFallsBackToTheAddress)
{
    // A display name wins over the address. Without one the address shows, and its angle brackets
    // are dropped.
    const struct
    {
        const char *from;
        const char *expected;
    } cases[] = { { "Ann Lee <ann@example.com>", "Ann Lee" }, { "<ann@example.com>", "ann@example.com" },
        { "ann@example.com", "ann@example.com" } };
    for (const auto &c : cases) {
        const auto message = cellsTestMessage(QStringLiteral("From: %1\r\n").arg(QLatin1String(c.from)));
        EXPECT_EQ(EmailMessageUIAdditions::senderText(*message), QLatin1String(c.expected)) << c.from;
        // The same text has to reach the label in the cell. The idiom is set before the factory
        // runs because the unchecked static_cast below relies on getting the phone cell.
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        std::unique_ptr<KREmailMessageTableViewCell> phone(KREmailMessageTableViewCell::tableViewCell());
        phone->updateWithEmailMessage(*message);
        EXPECT_EQ(static_cast<KRiPhoneEmailMessageTableViewCell *>(phone.get())->headerView()->senderLabel()->text(),
            QLatin1String(c.expected));
    }
}

TEST_F(EmailMessageCellsTest, DeviceCellsAndTheirHeights)
{
    // The factory and height() both follow the idiom at the time of the call. Switching it halfway
    // changes the class of the next cell and the row height, from 94 on a phone to 78 on a tablet.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    std::unique_ptr<KREmailMessageTableViewCell> phone(KREmailMessageTableViewCell::tableViewCell());
    EXPECT_TRUE(qobject_cast<KRiPhoneEmailMessageTableViewCell *>(phone.get()));
    EXPECT_EQ(KREmailMessageTableViewCell::height(), 94);
    // A table finds cells to reuse by identifier, so a cell from the factory has to carry the one
    // the class reports.
    EXPECT_EQ(phone->reuseIdentifier(), KREmailMessageTableViewCell::reuseIdentifier());
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    std::unique_ptr<KREmailMessageTableViewCell> tablet(KREmailMessageTableViewCell::tableViewCell());
    EXPECT_TRUE(qobject_cast<KRiPadEmailMessageTableViewCell *>(tablet.get()));
    EXPECT_EQ(KREmailMessageTableViewCell::height(), 78);
}

TEST_F(EmailMessageCellsTest, UnreadMarkSitsOnTheFirstBaselineCentredInTheLeftMargin)
{
    const QString headers = QStringLiteral("From: Ann Lee <ann@example.com>\r\nSubject: Hello\r\nDate: %1\r\n")
                                .arg(mailDate(QDateTime::currentDateTime()));
    for (const bool tablet : { false, true }) {
        platform::Device::current().setUserInterfaceIdiom(
            tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        for (const bool seen : { false, true }) {
            const auto message = cellsTestMessage(headers);
            message->setSeen(seen);
            std::unique_ptr<KREmailMessageTableViewCell> cell(KREmailMessageTableViewCell::tableViewCell());
            // There is no table here to size the cell, so the test does it. The frame has to be in
            // place before layoutSubviews() works out positions from it.
            cell->setFrame(QRectF(0, 0, tablet ? 400 : 320, KREmailMessageTableViewCell::height()));
            cell->updateWithEmailMessage(*message);
            cell->layoutSubviews();
            platform::ui::ImageView *mark = nullptr;
            qreal baseline = 0;
            // The two cells give their baseline in different ways. The tablet cell reports
            // firstBaseline() in the coordinates of its content view; for the phone cell it is
            // worked out from the sender label. Both are converted to the cell's own coordinates
            // so that one set of checks serves both.
            if (auto *pad = qobject_cast<KRiPadEmailMessageTableViewCell *>(cell.get())) {
                mark = pad->statusImageView();
                baseline = pad->contentView()->convertPointToView(QPointF(0, pad->firstBaseline()), cell.get()).y();
            } else {
                auto *phone = static_cast<KRiPhoneEmailMessageTableViewCell *>(cell.get());
                mark = phone->statusImageView();
                baseline = baselineOf(phone->headerView()->senderLabel(), cell.get());
            }
            // The mark stands for unread, so it is hidden exactly when the message is seen. Its
            // position is then of no interest and the round ends here.
            EXPECT_EQ(mark->isHidden(), seen) << tablet;
            if (seen)
                continue;
            // The mark's frame is relative to its own superview and is converted before it is
            // compared. Its centre belongs at half the left inset: an inset of 30 would put it at
            // x = 15.
            const QRectF frame(mark->superview()->convertPointToView(mark->frame().topLeft(), cell.get()), mark->frame().size());
            EXPECT_NEAR(frame.bottom(), baseline, 1.0) << tablet;
            EXPECT_NEAR(frame.center().x(), cell->contentInsets().left() / 2, 1.0) << tablet;
            // An empty frame could still pass the two position checks, so the width is checked as
            // well.
            EXPECT_GT(frame.width(), 0);
        }
    }
}

TEST_F(EmailMessageCellsTest, BadgeWaitsForTheMessageStructure)
{
    const auto known = cellsFixtureMessage(QStringLiteral("mixed.eml"));
    // If the fixture had no attachments, both cases would expect 0 and the test could not tell a
    // known structure from an unknown one.
    ASSERT_FALSE(known->attachments().isEmpty());
    const auto unknown = cellsTestMessage(QStringLiteral("From: a@example.org\r\nSubject: s\r\n"));
    struct Case
    {
        const char *name;
        KREmailMessageBasePtr message;
        quint64 count;
    };
    const QList<Case> cases { { "structure known", known, quint64(known->attachments().size()) },
        { "structure unknown", unknown, 0 } };
    for (const Case &c : cases) {
        EXPECT_EQ(EmailMessageUIAdditions::numberOfAttachmentsToShow(*c.message), c.count) << c.name;
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        std::unique_ptr<KREmailMessageTableViewCell> cell(KREmailMessageTableViewCell::tableViewCell());
        cell->setFrame(QRectF(0, 0, 400, 78));
        cell->updateWithEmailMessage(*c.message);
        auto *pad = static_cast<KRiPadEmailMessageTableViewCell *>(cell.get());
        // A count of 0 hides the tablet badge, and a higher count shows it. The header view below
        // is checked for the number alone.
        EXPECT_EQ(pad->attachmnetsView()->isHidden(), c.count == 0) << c.name;
        EXPECT_EQ(pad->attachmnetsView()->numberOfAttachments(), c.count) << c.name;
        KREmailMessageHeaderView header;
        header.setFrame(QRectF(0, 0, 300, 40));
        header.updateWithEmailMessage(*c.message);
        EXPECT_EQ(header.numberOfAttachmentsView()->numberOfAttachments(), c.count) << c.name;
    }
}

TEST_F(EmailMessageCellsTest, LongSenderIsCutToLeaveRoomForTheBadgeAndTheDate)
{
    auto message = cellsFixtureMessage(QStringLiteral("mixed.eml"));
    message = std::dynamic_pointer_cast<KREmailMessageBase>(message);
    const QString longName = QStringLiteral("Bartholomew Maximilian Featherstonehaugh-Cholmondeley the Third");
    auto longSender = std::make_shared<KRIPWorksEmailMessage>(
        QStringLiteral("From: %1 <bart@example.org>\r\nSubject: Minutes\r\nDate: %2\r\n")
            .arg(longName, mailDate(QDateTime(QDate(2024, 3, 1), QTime(9, 0)))));
    // The hand-written headers supply the long name and the date, and the body taken from the
    // fixture supplies the attachments that make the badge appear.
    longSender->setBody(message->body());
    for (const qreal width : { 200.0, 290.0 }) {
        KREmailMessageHeaderView header;
        header.setFrame(QRectF(0, 0, width, 40));
        header.updateWithEmailMessage(*longSender);
        const QRectF sender = header.senderLabel()->frame();
        const QRectF badge = header.numberOfAttachmentsView()->frame();
        const QRectF date = header.dateLabel()->frame();
        EXPECT_GT(badge.width(), 0) << width;
        // With an empty size, sizeThatFits() tells how wide the uncut name would be, so a narrower
        // frame means that the name was shortened.
        EXPECT_LT(sender.width(), header.senderLabel()->sizeThatFits(QSizeF()).width()) << width;
        // From left to right the row holds the sender, a gap of 7, the badge, a gap of at least 7,
        // and the date, which ends at the right edge. A sender that ended at x = 100 would put the
        // badge at 107. The sender is what gives way when space is short.
        EXPECT_NEAR(badge.left(), sender.right() + 7, 0.5) << width;
        EXPECT_LE(badge.right() + 7, date.left() + 0.5) << width;
        EXPECT_NEAR(date.right(), width, 0.5) << width;
        EXPECT_NEAR(header.subjectLabel()->frame().top(), sender.bottom() + 4, 0.5) << width;
    }
}

TEST_F(EmailMessageCellsTest, TabletHeaderHidesEmptyLabelsAndLiftsTheSender)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    // Neither message has a Date header, so the time label has to be hidden in both views. The
    // second message also lacks a subject.
    const auto withSubject = cellsTestMessage(QStringLiteral("From: Ann <ann@example.com>\r\nSubject: Hello\r\n"));
    const auto noSubject = cellsTestMessage(QStringLiteral("From: Ann <ann@example.com>\r\n"));
    std::unique_ptr<KREmailMessageDescriptionView> first(
        KREmailMessageDescriptionView::descriptionViewWithEmailMessage(withSubject));
    std::unique_ptr<KREmailMessageDescriptionView> second(
        KREmailMessageDescriptionView::descriptionViewWithEmailMessage(noSubject));
    auto *shown = qobject_cast<KRiPadEmailMessageDescriptionView *>(first.get());
    auto *lifted = qobject_cast<KRiPadEmailMessageDescriptionView *>(second.get());
    ASSERT_TRUE(shown && lifted);
    for (auto *view : { shown, lifted }) {
        // The height of 10 is just a starting value. sizeToFit() finds the height for a width of
        // 500, and the labels are then placed in the fitted view.
        view->setFrame(QRectF(0, 0, 500, 10));
        view->sizeToFit();
        view->layoutSubviews();
        EXPECT_TRUE(view->timeLabel()->isHidden());
    }
    EXPECT_FALSE(shown->subjectLabel()->isHidden());
    EXPECT_TRUE(lifted->subjectLabel()->isHidden());
    EXPECT_GT(shown->senderLabel()->frame().top(), shown->subjectLabel()->frame().bottom());
    // On the first baseline where the subject would be.
    const qreal firstBaseline = 14 + QFontMetricsF(lifted->subjectLabel()->font()).ascent();
    // The subject line would start 14 from the top, so its baseline lies one font ascent below
    // that: an ascent of 16 gives y = 30. With the subject hidden, the sender's baseline moves up
    // to that place and leaves no gap.
    EXPECT_NEAR(baselineOf(lifted->senderLabel(), lifted), firstBaseline, 1.0);
    EXPECT_LT(lifted->frame().height(), shown->frame().height());
}

TEST_F(EmailMessageCellsTest, PhoneHeaderPlacesTheOptionalPrintButton)
{
    const auto message = cellsTestMessage(QStringLiteral("From: Ann <ann@example.com>\r\nSubject: Hello\r\n"));
    std::unique_ptr<KREmailMessageDescriptionView> view(KREmailMessageDescriptionView::descriptionViewWithEmailMessage(message));
    // The test sets no idiom itself. If the factory gave a tablet view, the cast would be null and
    // the check below would end the test.
    auto *phone = qobject_cast<KRiPhoneEmailMessageDescriptionView *>(view.get());
    ASSERT_TRUE(phone);
    phone->setFrame(QRectF(0, 0, 320, 10));
    phone->sizeToFit();
    phone->layoutSubviews();
    EXPECT_TRUE(phone->printButton()->isHidden());
    // Without a print button the header takes the view's width less 30 in total, 320 - 30 = 290.
    EXPECT_NEAR(phone->headerView()->frame().width(), 290, 0.5);
    // The separator closes the view: it starts 14 below the header, and the fitted height ends at
    // its bottom edge.
    EXPECT_NEAR(phone->separatorView()->frame().top(), phone->headerView()->frame().bottom() + 14, 0.5);
    EXPECT_NEAR(phone->frame().height(), phone->separatorView()->frame().bottom(), 0.5);
    // Setting a title both shows the button and moves the frames, as the test makes no further
    // layout call. The button ends at 320 - 30 = 290 and the header stops 15 before it. A button
    // 40 wide would start at 250, and the header would end at 235.
    phone->setPrintButtonTitle(QStringLiteral("Print"));
    EXPECT_FALSE(phone->printButton()->isHidden());
    EXPECT_NEAR(phone->printButton()->frame().right(), 320 - 30, 0.5);
    EXPECT_NEAR(phone->headerView()->frame().right(), phone->printButton()->frame().left() - 15, 0.5);
}
