/*
 * Turns each reporting call on the analytics backend into one line of text that a test can
 * compare. The overrides format their arguments and hand the line to record(), which stores it
 * under a mutex and then passes it to the optional listener. ScopedRecordingAnalytics puts such a
 * backend into KRGATracker for its lifetime and gives the test access to it.
 */
#pragma once

#include "foundation/KRGATracker.h"

#include <QtCore/QMutex>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace testsupport {

// Records what the system reports to the analytics facade, one line a call:
// "screen <path>", "event <category>/<action>[/<label>][/<value>]", "var <index>=<value>",
// "transaction <id>/<store>/<total>[/<tax>][/<shipping>]", "item <id>/<sku>/<price>/<count>/<name>/<category>",
// "start <property identifier>", "stop", "log on", "log off". Start and stop switch `enabled`.
class RecordingAnalytics : public KRGATrackerBackend
{
public:
    bool isTrackingEnabled() override { return enabled; }
    void startTrackerWithAccountID(const QString &accountID, double) override
    {
        // Switched before recording, so a listener called from record() already sees the new
        // state; stopTracker() keeps the same order.
        enabled = true;
        record(QStringLiteral("start ") + accountID);
    }
    void stopTracker() override
    {
        enabled = false;
        record(QStringLiteral("stop"));
    }
    void setLogEnabled(bool on) override { record(on ? QStringLiteral("log on") : QStringLiteral("log off")); }
    void setCustomVariableAtIndex(int index, const QString &value) override
    {
        // The index goes in first: a number cannot contain a % marker that the second arg() would
        // then replace.
        record(QStringLiteral("var %1=%2").arg(index).arg(value));
    }
    void trackAddItem(const QString &transactionID, const QString &itemSKU, const QVariant &itemPrice,
        const QVariant &itemCount, const QString &itemName, const QString &itemCategory) override
    {
        // All six strings are filled in by one arg() call, so a % sequence inside a name stays as
        // it is. An invalid price or count becomes empty text but keeps its slash, as in "item
        // 7/A1//2/Pen/Office".
        record(QStringLiteral("item %1/%2/%3/%4/%5/%6")
                   .arg(transactionID, itemSKU, itemPrice.toString(), itemCount.toString(), itemName, itemCategory));
    }
    void trackAddTransaction(const QString &transactionID, const QVariant &totalPrice, const QString &storeName,
        const QVariant &totalTax, const QVariant &shippingCost) override
    {
        QString line = QStringLiteral("transaction %1/%2/%3").arg(transactionID, storeName, totalPrice.toString());
        // An invalid value is left out together with its slash. Tax 2 and shipping 5 give
        // "transaction 7/Shop/20/2/5", and no extras give "transaction 7/Shop/20".
        for (const QVariant &extra : { totalTax, shippingCost }) {
            if (extra.isValid())
                line += QLatin1Char('/') + extra.toString();
        }
        record(line);
    }
    void trackEventWithCategory(
        const QString &category, const QString &action, const QString &label, const QVariant &value) override
    {
        QString line = QStringLiteral("event %1/%2").arg(category, action);
        // Null and empty differ here: a null label is left out, while an empty one still adds its
        // slash, giving "event a/b/".
        if (!label.isNull())
            line += QLatin1Char('/') + label;
        if (value.isValid())
            line += QLatin1Char('/') + value.toString();
        record(line);
    }
    void trackScreen(const QString &screenPath) override { record(QStringLiteral("screen ") + screenPath); }

    QStringList lines() const
    {
        // The caller gets a copy taken under the lock, so it can walk the list while other threads
        // go on recording.
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

    std::atomic<bool> enabled = true;
    // Also told every line as it is recorded (to interleave it with a test's own log).
    std::function<void(const QString &)> onRecord;

private:
    void record(const QString &line)
    {
        {
            // The inner block releases the mutex before the listener runs. QMutex is not
            // recursive, so a listener that calls lines() or clear() would otherwise deadlock. The
            // listener runs on the thread that reported.
            QMutexLocker lock(&m_mutex);
            m_lines << line;
        }
        if (onRecord)
            onRecord(line);
    }
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Installs a recording backend for the scope of a test.
class ScopedRecordingAnalytics
{
public:
    ScopedRecordingAnalytics()
        : m_backend(std::make_shared<RecordingAnalytics>())
    {
        KRGATracker::setBackend(m_backend);
    }
    // Passes null and does not bring back a backend installed earlier, so nested scopes do not
    // restore the outer one.
    ~ScopedRecordingAnalytics() { KRGATracker::setBackend(nullptr); }
    RecordingAnalytics *operator->() const { return m_backend.get(); }
    QStringList lines() const { return m_backend->lines(); }

private:
    std::shared_ptr<RecordingAnalytics> m_backend;
};

} // namespace testsupport
