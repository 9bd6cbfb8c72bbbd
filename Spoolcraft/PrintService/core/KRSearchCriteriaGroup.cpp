/*
 * Archives a group of search keywords with its hidden flag and rebuilds it from an archive. The
 * class is registered with the unarchiver during static initialisation, under the same name that
 * archiveClassName gives.
 */
#include "KRSearchCriteriaGroup.h"

namespace {
const QString KeywordsKey = QStringLiteral("keywords");
const QString HiddenKey = QStringLiteral("hidden");

const bool registeredKRSearchCriteriaGroup = [] {
    platform::KeyedUnarchiver::registerClass<KRSearchCriteriaGroup>(QStringLiteral("KRSearchCriteriaGroup"));
    return true;
}();
} // namespace

void KRSearchCriteriaGroup::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_keywords, KeywordsKey);
    coder.encodeBool(m_hidden, HiddenKey);
}

KRSearchCriteriaGroup::Ptr KRSearchCriteriaGroup::decode(platform::KeyedUnarchiver &coder)
{
    Q_UNUSED(registeredKRSearchCriteriaGroup);
    // A missing value is an invalid QVariant, whose list is empty, so the group decodes without
    // keywords instead of being refused.
    const QVariant keywords = coder.decodeValue(KeywordsKey);
    // Only a list of texts is a group's keywords.
    if (keywords.isValid() && keywords.metaType().id() != QMetaType::QStringList
        && keywords.metaType().id() != QMetaType::QVariantList)
        return nullptr;
    QStringList words;
    for (const QVariant &word : keywords.toList()) {
        // Checked before toString, which would quietly turn a number into a word.
        if (word.metaType().id() != QMetaType::QString)
            return nullptr;
        words << word.toString();
    }
    auto group = std::make_shared<KRSearchCriteriaGroup>(words);
    group->setHidden(coder.decodeBool(HiddenKey));
    return group;
}
