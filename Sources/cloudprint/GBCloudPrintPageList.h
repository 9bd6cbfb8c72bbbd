/*
 * Gives paged lists their paging numbers as three optional integers, told to the visitor under one
 * XML key each. A subclass lets this visitFields run first and then adds its entries, so the
 * numbers come before the entries in the XML.
 */
#pragma once

#include "GBCloudPrintObject.h"

// One page of a paged list of the service.
class GBCloudPrintPageList : public GBCloudPrintObject
{
public:
    GB_CLOUD_PRINT_DECODABLE(GBCloudPrintPageList)

    QString resourceName() const override { return QStringLiteral("PageList"); }

    std::optional<qint64> pageNumber() const { return m_pageNumber; }
    void setPageNumber(std::optional<qint64> page) { m_pageNumber = page; }
    std::optional<qint64> resultsPerPage() const { return m_resultsPerPage; }
    void setResultsPerPage(std::optional<qint64> count) { m_resultsPerPage = count; }
    std::optional<qint64> numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(std::optional<qint64> count) { m_numberOfPages = count; }

protected:
    void visitFields(GBCloudPrintFieldVisitor &visitor) override
    {
        GBCloudPrintObject::visitFields(visitor);
        visitor.number(QStringLiteral("PageNumber"), m_pageNumber);
        visitor.number(QStringLiteral("ResultsPerPage"), m_resultsPerPage);
        visitor.number(QStringLiteral("NumberOfPages"), m_numberOfPages);
    }

private:
    // Unset is not the same as 0: a test of the optional asks only whether a number is held, so
    // GBCloudPrintPrintJobs leaves an unset page out of its query but writes "Page=0" for a zero.
    std::optional<qint64> m_pageNumber;
    std::optional<qint64> m_resultsPerPage;
    std::optional<qint64> m_numberOfPages;
};
