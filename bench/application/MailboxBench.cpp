// The e-mail source at a person's scale: an IMAP inbox of 20,000 messages on a private dovecot over
// verified TLS (its Maildir written directly, one file a message). The started application is driven
// as the e-mail road drives it (offscreen, synthesised taps and typing): the account is added through
// the add-account screens, then
//   open     the account opens on its inbox: time from Sign In to the newest message's row
//   reopen   back to the accounts and into the inbox again
//   scroll   the list scrolled with the wheel down to its "Load 25 more messages…" row
//   page     a tap on that row: time to the next page's rows (the list's row count)
//   search   the list pulled down to its search row, a tap on it, Subject, a word that one message's
//            subject holds, Return (the server's search): time to its row
// Times run from the tap reaching the window (the roads' pace of 400 ms before a tap is not
// counted). For each step the longest time the interface thread went without turning its event loop
// (the roads' watchdog) and the resident memory after it; at the end the peak resident memory
// (VmHWM).
//
// Usage: build/bin/mailbox-bench   (ORVIO_BENCH_MESSAGES=N for another number of messages;
//        ORVIO_BENCH_ANIMATIONS=1 draws the transitions frame by frame)
// Prints one line per figure: "mailbox: NAME VALUE UNIT"; fails when a step does not come.
#include "ApplicationRoad.h"
#include "BenchFigures.h"
#include "MailTestPeers.h"
#include "TestCertificateAuthority.h"
#include "TestSupport.h"
#include "ui/InputSynthesis.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr int kStepLimitMs = 120000;
const QString kAddress = QStringLiteral("reader@harbour.test");
const QString kPassword = QStringLiteral("tide-table-42");
const QString kFound = QStringLiteral("Lighthouse keeper's report");

int messageCount()
{
    const int n = qEnvironmentVariableIntValue("ORVIO_BENCH_MESSAGES");
    return n > 100 ? n : 20000;
}

QString subjectOf(int i)
{
    return QStringLiteral("Harbour note %1").arg(i, 5, 10, QLatin1Char('0'));
}

// Message i of n (1 the oldest), a few lines of text, one a minute; the one at a third of the way
// has the subject a search looks for.
QByteArray message(int i, int n)
{
    const QDateTime date = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(i) * 60);
    const QString subject = i == n / 3 ? kFound : subjectOf(i);
    return "From: Harbour Office <office@harbour.test>\r\n"
           "To: reader@harbour.test\r\n"
           "Subject: "
        + subject.toUtf8() + "\r\nDate: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\nMessage-ID: <note-"
        + QByteArray::number(i)
        + "@harbour.test>\r\n"
          "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
          "Good morning,\r\n\r\nThe tide tables for the week are pinned at the office.\r\n"
          "Berths 4 to 9 are free from Thursday.\r\n\r\nHarbour Office\r\n";
}

using benchfigures::statusKiB;

void figure(const char *name, double value, const char *unit)
{
    benchfigures::print("mailbox", name, value, unit);
}

void memoryFigure(const char *name)
{
    benchfigures::printMemory("mailbox", name);
}

class MailboxBench : public testsupport::ApplicationRoad
{
protected:
    // The messages list: of the shown tables, the one with the most sections (its own and the
    // load row's).
    platform::ui::TableView *shownMessagesList()
    {
        platform::ui::TableView *list = nullptr;
        for (auto *table : window().findChildren<platform::ui::TableView *>())
            if (isShown(table) && (!list || table->numberOfSections() > list->numberOfSections()))
                list = table;
        return list;
    }
    void SetUp() override
    {
        ApplicationRoad::SetUp();
        const auto *ca = testsupport::MailCertificateFiles::shared();
        ASSERT_NE(ca, nullptr) << "openssl could not make the test certificate authority";
        trusted = std::make_unique<testsupport::ScopedTrustedAuthority>(QSslCertificate(ca->authorityCertificate()));
        const int n = messageCount();
        QList<QByteArray> messages;
        messages.reserve(n);
        for (int i = 1; i <= n; ++i)
            messages << message(i, n);
        QElapsedTimer clock;
        clock.start();
        server = testsupport::DovecotServer::start({ { kAddress, kPassword, messages, {} } });
        ASSERT_TRUE(server) << "dovecot could not start";
        figure("server-made", clock.elapsed(), "ms");
    }

    // The row count of the shown list with the most rows in its messages section.
    int listedRows()
    {
        int most = 0;
        for (auto *table : window().findChildren<platform::ui::TableView *>()) {
            if (!isShown(table))
                continue;
            for (int s = 0; s < table->numberOfSections(); ++s)
                most = std::max(most, table->numberOfRowsInSection(s));
        }
        return most;
    }

    // The add-account screens, as the e-mail road goes through them, up to Sign In (not tapped).
    void fillAccount()
    {
        tapText(QStringLiteral("Add Account"));
        ASSERT_TRUE(waitForText(QStringLiteral("Other…"))) << qPrintable(shownTextsJoined());
        tapText(QStringLiteral("Other…"));
        ASSERT_TRUE(waitForText(QStringLiteral("Sign In"))) << qPrintable(shownTextsJoined());
        tapText(QStringLiteral("IMAP"));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("name@example.com"), kAddress));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("My e-mail account"), QStringLiteral("Harbour")));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("Required"), kPassword));
        platform::ui::TextField *host = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (auto *field : shownFields())
                if (field->placeholder().contains(QLatin1Char('.'))
                    && field->placeholder() != QStringLiteral("name@example.com"))
                    host = field;
            return host != nullptr;
        })) << "no host name field";
        ASSERT_NO_FATAL_FAILURE(typeInto(host, QStringLiteral("127.0.0.1")));
        {
            platform::ui::View *label = findText(QStringLiteral("Use SSL"));
            ASSERT_NE(label, nullptr) << qPrintable(shownTextsJoined());
            tapAt(QPoint(window().width() - 45, label->mapTo(&window(), label->rect().center()).y()));
        }
        platform::ui::TextField *portField = nullptr;
        for (auto *field : shownFields())
            if (!field->text().isEmpty() && field->text().toInt() > 0)
                portField = field;
        ASSERT_NE(portField, nullptr) << "no port field";
        ASSERT_NO_FATAL_FAILURE(typeInto(portField, QString::number(server->imapsPort)));
        ASSERT_TRUE(waitForEnabled(QStringLiteral("Sign In"))) << "Sign In stays greyed out";
    }

    std::unique_ptr<testsupport::ScopedTrustedAuthority> trusted;
    std::unique_ptr<testsupport::DovecotServer> server;
};

TEST_F(MailboxBench, OpensPagesAndSearches)
{
    const int n = messageCount();
    figure("messages", n, "");
    setDevice(false);
    benchfigures::chooseAnimations("mailbox");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(waitForText(QStringLiteral("E-mail"), 30000)) << qPrintable(shownTextsJoined());
    // The home screen settles (its own start-up work) before the first tap, as a person waits.
    testsupport::waitUntil([] { return false; }, 1000);
    memoryFigure("memory-home");
    tapText(QStringLiteral("E-mail"));
    ASSERT_TRUE(waitForText(QStringLiteral("Add Account"))) << qPrintable(shownTextsJoined());
    ASSERT_NO_FATAL_FAILURE(fillAccount());

    QElapsedTimer clock;
    {
        // Sign In checks the account, then the account opens on its inbox: its newest message.
        testsupport::StallWatchdog watchdog;
        tapText(QStringLiteral("Sign In"));
        ASSERT_TRUE(waitForGone(QStringLiteral("Verifying account…"), kStepLimitMs)) << qPrintable(shownTextsJoined());
        figure("open-verified", msSinceLastTap(), "ms");
        ASSERT_TRUE(waitForShown(subjectOf(n), kStepLimitMs)) << qPrintable(shownTextsJoined());
        figure("open-first-rows", msSinceLastTap(), "ms");
        figure("open-longest-stall", watchdog.longestMs(), "ms");
        memoryFigure("memory-open");
    }
    ASSERT_TRUE(waitForAddedToastGone()) << qPrintable(shownTextsJoined());
    testsupport::waitUntil([] { return false; }, 1000);
    {
        // Back to the accounts and into the inbox again, as a person comes back to it.
        tapBack();
        ASSERT_TRUE(waitForText(QStringLiteral("Harbour"), 30000)) << qPrintable(shownTextsJoined());
        testsupport::waitUntil([] { return false; }, 500);
        testsupport::StallWatchdog watchdog;
        tapText(QStringLiteral("Harbour"));
        ASSERT_TRUE(waitForShown(subjectOf(n), kStepLimitMs)) << qPrintable(shownTextsJoined());
        figure("reopen-first-rows", msSinceLastTap(), "ms");
        testsupport::waitUntil([] { return false; }, 1000);
        figure("reopen-longest-stall", watchdog.longestMs(), "ms");
        memoryFigure("memory-reopen");
    }

    {
        // The load-more row at the end of the first page: the list scrolled to it, then tapped.
        const QString more = QStringLiteral("Load 25 more messages…");
        platform::ui::TableView *list = shownMessagesList();
        ASSERT_NE(list, nullptr);
        const QPointF centre = list->mapTo(&window(), list->rect().center());
        {
            testsupport::StallWatchdog scrolling;
            ASSERT_TRUE(testsupport::waitUntil(
                [&] {
                    if (findText(more))
                        return true;
                    testsupport::wheel(window(), centre, -360);
                    return false;
                },
                30000))
                << qPrintable(shownTextsJoined());
            figure("scroll-longest-stall", scrolling.longestMs(), "ms");
        }
        const int before = listedRows();
        figure("page-rows-before", before, "");
        testsupport::StallWatchdog watchdog;
        platform::ui::View *row = findText(more);
        tapView(row);
        // A tap the row does not take is a fault of the list.
        EXPECT_TRUE(testsupport::waitUntil([&] { return listedRows() > before || findText(more) == nullptr; }, 3000))
            << "the load row took no tap";
        // A page that never comes is told and the search goes on.
        if (testsupport::waitUntil([&] { return listedRows() >= before + 25; }, 15000)) {
            figure("page-next-rows", msSinceLastTap(), "ms");
        } else {
            ADD_FAILURE() << "no next page: " << listedRows() << " rows; " << qPrintable(shownTextsJoined());
        }
        testsupport::waitUntil([] { return false; }, 500);
        figure("page-longest-stall", watchdog.longestMs(), "ms");
        shot(QStringLiteral("03-paged"));
        memoryFigure("memory-page");
    }

    {
        // The search row sits above the list: back to the top with the wheel, then the list
        // pulled down a little by a finger brings the row out; a tap on it opens the search.
        platform::ui::TableView *list = shownMessagesList();
        ASSERT_NE(list, nullptr);
        const QPointF centre = list->mapTo(&window(), list->rect().center());
        qreal last = -1;
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                const qreal now = list->contentOffset().y();
                if (now == last)
                    return true;
                last = now;
                testsupport::wheel(window(), centre, 360);
                testsupport::waitUntil([] { return false; }, 50);
                return false;
            },
            30000));
        const QPointF top = list->mapTo(&window(), QPoint(list->width() / 2, 60));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                if (findField(QStringLiteral("Search")))
                    return true;
                testsupport::drag(window(), top, top + QPointF(0, 60), 6);
                return false;
            },
            10000))
            << qPrintable(shownTextsJoined()) << (shot(QStringLiteral("no-search")), "");
        shot(QStringLiteral("04-search-row"));
        // The tap opens the search screen, whose own field takes the keyboard.
        platform::ui::TextField *row = findField(QStringLiteral("Search"));
        tapView(row);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                QWidget *focus = QApplication::focusWidget();
                return focus && !row->isAncestorOf(focus) && qobject_cast<QLineEdit *>(focus);
            },
            10000))
            << "the search took no keyboard focus";
        // The word is in a subject: that criterion chosen, then the search's field again.
        tapText(QStringLiteral("Subject"));
        for (platform::ui::TextField *field : shownFields()) {
            if (field != row && field->placeholder() == QStringLiteral("Search")) {
                ASSERT_NO_FATAL_FAILURE(typeInto(field, QStringLiteral("Lighthouse")));
            }
        }
        testsupport::StallWatchdog watchdog;
        clock.start();
        pressReturn();
        ASSERT_TRUE(waitForShown(kFound, kStepLimitMs)) << qPrintable(shownTextsJoined());
        figure("search-answer", clock.elapsed(), "ms");
        testsupport::waitUntil([] { return false; }, 500);
        figure("search-longest-stall", watchdog.longestMs(), "ms");
        shot(QStringLiteral("05-found"));
        memoryFigure("memory-search");
    }
    figure("memory-peak", statusKiB("VmHWM:") / 1024.0, "MiB");
}

} // namespace
