/*
 * Flattens the decoded Status elements into a list of their category strings, one entry per
 * element.
 */
#include "MPNDXProductStatusDyn.h"

std::shared_ptr<MPNDXStatus> MPNDXStatus::createWithXMLCoder(MPXMLCoder &coder)
{
    auto status = std::make_shared<MPNDXStatus>();
    status->m_statusCategory = coder.decodeStringForKey(QStringLiteral("StatusCategory"));
    return status;
}

std::shared_ptr<MPNDXProductStatusDyn> MPNDXProductStatusDyn::createWithXMLCoder(MPXMLCoder &coder)
{
    auto status = std::make_shared<MPNDXProductStatusDyn>();
    // Assigned only when the coder returns an array, so that "nothing listed" stays distinct from
    // an empty list.
    if (auto statuses = coder.decodeArrayOfObjectsOfClass<MPNDXStatus>(QStringLiteral("Status"))) {
        QStringList categories;
        for (const auto &entry : *statuses)
            categories.append(entry->statusCategory());
        status->m_statusCategories = categories;
    }
    return status;
}
