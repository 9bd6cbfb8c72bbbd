/*
 * Picks a partner's banner image and colour for a print location and shows them as a single table
 * row. The factory makes a section and keeps it only if setup finds a rule, a bundled picture and
 * readable image data, so a section obtained that way has something to draw. Setup matches the
 * location's directory ID and name against an ordered rule table and stores the image and colour.
 * The cell is built from those two on first request and then reused, so setup must come before the
 * first use of the cell.
 */
#include "KRMSVPartnerBannerSection.h"
#include "GBPrinterMSVServiceAdditions.h"

#include "foundation/GBSystemVersion.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/ImageView.h"

#include <QtGui/QImageReader>

#include <iterator>

using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {

// Case and diacritics folded: decomposed, marks dropped, lower case.
QString partnerBannerFolded(const QString &text)
{
    // Form KD splits an accented letter into its base letter and separate marks, which the loop
    // then drops: "Wälmart" ends as "walmart".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining
            && c.category() != QChar::Mark_Enclosing)
            folded.append(c);
    return folded.toCaseFolded();
}

struct PartnerBannerRule
{
    const char *directoryCode; // matched in the directory ID
    const char *nameCode;      // matched in the location's name
    const char *imageName;
    QColor color;
};

// In order: the first rule that holds decides.
const PartnerBannerRule *partnerBannerRules(size_t &count)
{
    // Built once on the first call and kept for the life of the program, so pointers into the
    // table stay valid. Capitals such as "UPS" are harmless because the codes are folded before
    // matching.
    static const PartnerBannerRule rules[] = {
        { "fxo", "fedex", "banner-fedexoffice", QColor(71, 47, 145) },
        { "wmart", nullptr, "banner-walmart", QColor(26, 117, 206) },
        { nullptr, "walmart", "banner-walmart", QColor(26, 117, 206) },
        { "mbe", nullptr, "banner-tupss", QColor(Qt::black) },
        { nullptr, "UPS", "banner-tupss", QColor(Qt::black) },
        { nullptr, "die post", "banner-diepost", QColor(255, 212, 0) },
        { nullptr, "diepost", "banner-diepost", QColor(255, 212, 0) },
        { nullptr, "walgreen", "banner-walgreens", QColor(229, 25, 55) },
        { nullptr, "printeron", "banner-printon", QColor(0, 84, 159) },
    };
    count = std::size(rules);
    return rules;
}

} // namespace

// Banner cell.

qreal KRBannerTableViewCell::cellOffset()
{
    return GBSystemVersion::version() >= 70000 ? 9 : 10;
}

// The frame grows by the same amount on both sides. With an offset of 9 on a phone, x 0 and width
// 320 become x -9 and width 338; on a tablet the growth is 18 a side, giving x -18 and width 356.
QRectF KRBannerTableViewCell::stretchedFrame(const QRectF &frame)
{
    const qreal offset = cellOffset();
    QRectF stretched = frame;
    if (platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad) {
        stretched.moveLeft(frame.x() - 2 * offset);
        stretched.moveTop(-4);
        stretched.setWidth(frame.width() + 4 * offset);
    } else {
        stretched.moveLeft(frame.x() - offset);
        stretched.setWidth(frame.width() + 2 * offset);
    }
    return stretched;
}

void KRBannerTableViewCell::setFrame(const QRectF &frame)
{
    // The stretch is applied on every call, so pass the table's frame; handing back the cell's own
    // frame would widen it again.
    TableViewCell::setFrame(stretchedFrame(frame));
}

// Section.

bool KRMSVPartnerBannerSection::isStringContainsSubstring(const QString &string, const QString &text)
{
    return !string.isEmpty() && partnerBannerFolded(string).contains(partnerBannerFolded(text));
}

KRMSVPartnerBannerSection::Banner KRMSVPartnerBannerSection::bannerForDirectory(
    const QString &directoryID, const QString &name)
{
    size_t count = 0;
    const PartnerBannerRule *rules = partnerBannerRules(count);
    for (size_t i = 0; i < count; ++i) {
        const PartnerBannerRule &rule = rules[i];
        // A null code has to be ruled out first: as an empty text it would be found in every
        // non-empty string, and the rule would hold for all of them. One matching code is enough,
        // even if the rule has two.
        const bool holds
            = (rule.directoryCode && isStringContainsSubstring(directoryID, QLatin1String(rule.directoryCode)))
            || (rule.nameCode && isStringContainsSubstring(name, QLatin1String(rule.nameCode)));
        if (holds)
            return { QLatin1String(rule.imageName), rule.color };
    }
    return {};
}

std::shared_ptr<KRMSVPartnerBannerSection> KRMSVPartnerBannerSection::MSVPartnerBannerSectionWithPrinter(
    const GBPrinter::Ptr &printer)
{
    if (!printer)
        return nullptr;
    auto section = std::make_shared<KRMSVPartnerBannerSection>();
    return section->setupBannerForPrinter(*printer) ? section : nullptr;
}

KRMSVPartnerBannerSection::~KRMSVPartnerBannerSection()
{
    // The section owns the cell. If the cell was already destroyed elsewhere, the QPointer is null
    // and the delete does nothing.
    delete m_bannerCell.data();
}

bool KRMSVPartnerBannerSection::setupBannerForPrinter(const GBPrinter &printer)
{
    // Cleared first, so that a failed setup leaves no image or colour from an earlier printer. The
    // new colour is stored only once the image has been read.
    m_bannerImage = QImage();
    m_bannerColor = Qt::transparent;
    const auto location = GBPrinterMSVAdditions::MSVPrintService(printer);
    if (!location)
        return false;
    const Banner banner = bannerForDirectory(location->directoryID(), location->humanReadableName());
    if (banner.imageName.isEmpty())
        return false;
    const QString path = platform::Bundle::main().pathForResource(banner.imageName, QStringLiteral("png"));
    if (path.isEmpty())
        return false;
    QImageReader reader(path);
    m_bannerImage = reader.read();
    if (m_bannerImage.isNull())
        return false;
    m_bannerColor = banner.color;
    return true;
}

TableViewCell *KRMSVPartnerBannerSection::bannerCell()
{
    // The cell copies in the image and colour as they are now; a later setup does not change it.
    // Should the cell be destroyed elsewhere, the pointer turns null and the next call builds
    // another.
    if (!m_bannerCell) {
        auto *cell = new KRBannerTableViewCell(TableViewCell::Style::Default);
        cell->setKeptByOwner(true);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(m_bannerColor);
        auto *image = new platform::ui::ImageView(platform::ResizableImage { m_bannerImage, {} });
        image->setBackgroundColor(m_bannerColor);
        image->setContentMode(platform::ui::ContentMode::Center);
        image->setFrame(cell->contentView()->bounds());
        image->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        cell->contentView()->addSubview(image);
        m_bannerCell = cell;
    }
    return m_bannerCell;
}

QList<TableViewCell *> KRMSVPartnerBannerSection::cells() const
{
    // The cast is needed because asking for the cell may create it.
    return { const_cast<KRMSVPartnerBannerSection *>(this)->bannerCell() };
}

TableViewCell *KRMSVPartnerBannerSection::cellForRowIndex(quint64 row, TableView *)
{
    return row == 0 ? bannerCell() : nullptr;
}

qreal KRMSVPartnerBannerSection::cellHeightForRowIndex(quint64 row, TableView *)
{
    // The height is in layout units, not pixels: an image 120 pixels high with a device pixel
    // ratio of 2 gives a row of 60.
    return row == 0 ? m_bannerImage.deviceIndependentSize().height() : 0;
}

qreal KRMSVPartnerBannerSection::heightForHeaderInTableView(TableView *, qint64)
{
    return 1e-9;
}
