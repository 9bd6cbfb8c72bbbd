#include "KRSegmentedControlCellBase.h"

#include "KRSegmentedControl.h"
#include "MPUIManager.h"

#include "platform/ui/Label.h"

namespace {

// The class's builder; before any is installed, the plain one (the table's own defaults).
std::shared_ptr<MPUIBuilder> builderFor(const QObject *object)
{
    if (auto builder = UIBuilder(object))
        return builder;
    static const auto plain = std::make_shared<MPUIBuilder>();
    return plain;
}

} // namespace

KRSegmentedControlCellBase::KRSegmentedControlCellBase(const QString &reuseIdentifier)
    : KRTableViewCell(Style::Default, reuseIdentifier)
{ }

void KRSegmentedControlCellBase::setupCell()
{
    if (KRSegmentedControl *control = segmentedControl())
        setAccessoryView(control);
    textLabel()->setFont(builderFor(this)->boldDefaultFontOfSize(16));
    textLabel()->setBackgroundColor(Qt::transparent);
    textLabel()->setTextColor(Qt::black);
    setSelectionStyle(SelectionStyle::None);
    update();
}

QString KRSegmentedControlCellBase::titleText() const
{
    return textLabel()->text();
}

void KRSegmentedControlCellBase::setTitleText(const QString &text)
{
    textLabel()->setText(text);
}

void KRSegmentedControlCellBase::notifydidChangeValue(qint64 value, qint64 oldValue)
{
    if (m_delegate)
        m_delegate->segmentedControllCellDidChangeValue(this, value, oldValue);
}
