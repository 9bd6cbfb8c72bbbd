/*
 * Holds the settings of one search as plain values and turns them into a query on request. The
 * setters store what they are given without checks; SearchTask tests the position range when it
 * starts, and getQueryString decides which pieces are sent. Changes made after a query was built
 * have no effect on that string.
 */
#pragma once

#include "Task.h"

#include <QtCore/QStringList>

// What a search asks for, and its query.
class SearchArguments : public TaskArguments
{
public:
    static constexpr qint32 DefaultMaxResults = 50;

    // The query pieces in the service's order; without a position it begins with "&".
    QString getQueryString() const;

    const QString &keywords() const { return m_keywords; }
    void setKeywords(const QString &keywords) { m_keywords = keywords; }
    const std::optional<double> &latitude() const { return m_latitude; }
    // Counts only together with the longitude: getQueryString sends no position unless both are
    // set.
    void setLatitude(std::optional<double> latitude) { m_latitude = latitude; }
    const std::optional<double> &longitude() const { return m_longitude; }
    void setLongitude(std::optional<double> longitude) { m_longitude = longitude; }
    // Metres.
    const std::optional<double> &accuracy() const { return m_accuracy; }
    // Sent as whole metres, and only along with a position.
    void setAccuracy(std::optional<double> accuracy) { m_accuracy = accuracy; }
    qint32 maxResults() const { return m_maxResults; }
    void setMaxResults(qint32 count) { m_maxResults = count; }
    const QString &segments() const { return m_segments; }
    void setSegments(const QString &segments) { m_segments = segments; }
    const QString &profile() const { return m_profile; }
    void setProfile(const QString &profile) { m_profile = profile; }
    // 1 near, 2 average, 3 far; anything else sends no range.
    qint32 distanceRange() const { return m_distanceRange; }
    void setDistanceRange(qint32 range) { m_distanceRange = range; }
    const QString &content() const { return m_content; }
    void setContent(const QString &content) { m_content = content; }
    const QStringList &directories() const { return m_directories; }
    void setDirectories(const QStringList &directories) { m_directories = directories; }

private:
    QString m_keywords;
    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
    std::optional<double> m_accuracy;
    // Sent with every query, also when left at the default.
    qint32 m_maxResults = DefaultMaxResults;
    QString m_segments;
    QString m_profile = QStringLiteral("full");
    // 0 matches no case in getQueryString, so a new object asks for no range.
    qint32 m_distanceRange = 0;
    QString m_content;
    QStringList m_directories;
};
