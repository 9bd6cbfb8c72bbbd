/*
 * Lays out, measures and draws text whose runs carry their own font, colour and underline.
 * Measuring and drawing both go through makeDocument(), which takes the string from
 * attributedStringForDrawing(), cuts its lines if the line break mode truncates, and fills a fresh
 * QTextDocument. The free functions slice, join and measure strings for that cut and keep the runs
 * aligned with the characters. Nothing laid out is cached, so the setters only have to ask for a
 * repaint.
 */
#include "KRAttributedLabel.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <cmath>

using platform::ui::LineBreakMode;
using platform::ui::TextAlignment;

bool KRAttributedString::firstCharacterUnderlined() const
{
    if (string.isEmpty())
        return false;
    // A run counts when it covers index 0, even if it starts before the text: location -2 with
    // length 3 reaches index 0, with length 2 it does not.
    for (const Run &run : runs)
        if (run.underline && run.location <= 0 && run.location + run.length > 0)
            return true;
    return false;
}

namespace {

// The part [from, to) of the string with the runs that fall in it, moved to start at 0.
KRAttributedString attributedLabelSlice(const KRAttributedString &string, int from, int to)
{
    KRAttributedString part;
    part.string = string.string.mid(from, to - from);
    for (const KRAttributedString::Run &run : string.runs) {
        // Intersects the run with the slice. A run at 3 with length 5 covers 3 to 8; in the slice
        // from 5 to 10 it keeps 5 to 8 and becomes location 0, length 3. A negative length counts
        // as empty.
        const int start = std::max(run.location, from);
        const int end = std::min(run.location + std::max(run.length, 0), to);
        if (end <= start)
            continue;
        KRAttributedString::Run moved = run;
        moved.location = start - from;
        moved.length = end - start;
        part.runs.append(moved);
    }
    return part;
}

KRAttributedString attributedLabelJoined(const KRAttributedString &a, const KRAttributedString &b)
{
    KRAttributedString joined = a;
    joined.string += b.string;
    for (KRAttributedString::Run run : b.runs) {
        // The runs of b count from b's own start, so they move by the length of a; the runs of a
        // stay valid as they are.
        run.location += int(a.string.size());
        joined.runs.append(run);
    }
    return joined;
}

void attributedLabelFill(QTextDocument &document, const KRAttributedString &string)
{
    // The text has to be in place before the runs, because the cursor below selects positions in
    // it.
    document.setPlainText(string.string);
    const int length = int(string.string.size());
    // Runs are merged in list order: where two overlap, the later one wins for the attributes it
    // sets, and those it leaves unset keep their earlier value.
    for (const KRAttributedString::Run &run : string.runs) {
        // Ranges from outside may reach past the text; only the part inside it counts.
        const int start = std::clamp(run.location, 0, length);
        const int end = std::clamp(run.location + std::max(run.length, 0), start, length);
        if (end == start)
            continue;
        QTextCursor cursor(&document);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        if (run.font)
            format.setFont(*run.font);
        if (run.foregroundColor)
            format.setForeground(*run.foregroundColor);
        if (run.underline)
            format.setFontUnderline(true);
        cursor.mergeCharFormat(format);
    }
}

// The width of one line of the string, unwrapped.
qreal attributedLabelLineWidth(const KRAttributedString &line, const QFont &font)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    attributedLabelFill(document, line);
    return document.idealWidth();
}

// One line cut to the width with an ellipsis at its head, middle or tail; the ellipsis carries the
// attributes of the character beside it.
KRAttributedString attributedLabelTruncatedLine(
    const KRAttributedString &line, platform::ui::LineBreakMode mode, qreal width, const QFont &font)
{
    const int length = int(line.string.size());
    if (length == 0 || attributedLabelLineWidth(line, font) <= width)
        return line;
    // Slicing one character out keeps just the runs that cover it, each with length 1, so they
    // still fit once the character is replaced by the single ellipsis.
    const auto ellipsisBeside = [&](int at) {
        KRAttributedString ellipsis = attributedLabelSlice(line, at, at + 1);
        ellipsis.string = QString(QChar(0x2026));
        return ellipsis;
    };
    // Never between the halves of a surrogate pair.
    const auto headEnd = [&](int end) { return end > 0 && line.string.at(end - 1).isHighSurrogate() ? end - 1 : end; };
    const auto tailStart
        = [&](int start) { return start < length && line.string.at(start).isLowSurrogate() ? start + 1 : start; };
    // Builds the line with at most the given number of characters kept. For 10 characters with 5
    // kept, the head mode keeps 5 to 10, the tail mode 0 to 5, and the middle mode 0 to 3 and 8 to
    // 10, the odd one going to the front. If a cut would split a surrogate pair, the remaining
    // half is dropped too, so one character fewer is kept there.
    const auto keeping = [&](int kept) {
        switch (mode) {
        case platform::ui::LineBreakMode::TruncateHead: {
            const int start = tailStart(length - kept);
            return attributedLabelJoined(
                ellipsisBeside(std::min(start, length - 1)), attributedLabelSlice(line, start, length));
        }
        case platform::ui::LineBreakMode::TruncateMiddle: {
            const int end = headEnd((kept + 1) / 2);
            const int start = tailStart(length - kept / 2);
            return attributedLabelJoined(
                attributedLabelJoined(attributedLabelSlice(line, 0, end), ellipsisBeside(std::max(end - 1, 0))),
                attributedLabelSlice(line, start, length));
        }
        default: {
            const int end = headEnd(kept);
            return attributedLabelJoined(attributedLabelSlice(line, 0, end), ellipsisBeside(std::max(end - 1, 0)));
        }
        }
    };
    // The most characters that fit beside the ellipsis.
    int low = 0;
    // The whole line is already known to be too wide, so at least one character has to go.
    int high = length - 1;
    while (low < high) {
        // Rounded up so that the search ends: with low 0 and high 1, rounding down would try 0
        // again and again without moving low.
        const int middle = (low + high + 1) / 2;
        if (attributedLabelLineWidth(keeping(middle), font) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // With low still 0, this is the ellipsis alone, returned even if the width is too small for
    // it.
    return keeping(low);
}

} // namespace

KRAttributedLabel::KRAttributedLabel(const QRectF &frame)
    : Label(frame)
{ }

KRAttributedLabel::~KRAttributedLabel() = default;

void KRAttributedLabel::setAttributedString(const std::optional<KRAttributedString> &string)
{
    if (string == m_attributedString)
        return;
    m_attributedString = string;
    // Clearing the attributed string clears the plain text as well; from then on measuring and
    // drawing are left to Label.
    setText(string ? string->string : QString());
    setNeedsDisplay();
}

void KRAttributedLabel::setApplyingAttributedStringColor(bool apply)
{
    m_applyingColor = apply;
    setNeedsDisplay();
}

void KRAttributedLabel::setApplyingAttributedStringFont(bool apply)
{
    m_applyingFont = apply;
    setNeedsDisplay();
}

void KRAttributedLabel::setDisabledStateColor(const QColor &color)
{
    m_disabledStateColor = color;
    setNeedsDisplay();
}

void KRAttributedLabel::setHighlighted(bool highlighted)
{
    Label::setHighlighted(highlighted);
    setNeedsDisplay();
}

// A font or colour is filled in here only while the matching "applying" flag is off, and then it
// replaces the runs' own. With the flag on it stays empty and the runs keep theirs. Alignment and
// line break mode come from the label in either case.
KRAttributedLabelAttributes KRAttributedLabel::attributes() const
{
    KRAttributedLabelAttributes attributes;
    if (!m_applyingFont)
        attributes.font = font();
    if (!m_applyingColor) {
        // Disabled takes precedence over highlighted. A state colour that was never set is invalid
        // and falls back to the normal text colour.
        QColor colour = !isEnabled() ? m_disabledStateColor : isHighlighted() ? highlightedTextColor() : textColor();
        attributes.foregroundColor = colour.isValid() ? colour : textColor();
    }
    attributes.alignment = textAlignment();
    attributes.lineBreakMode = lineBreakMode();
    return attributes;
}

KRAttributedString KRAttributedLabel::attributedStringForDrawing() const
{
    KRAttributedString drawn = m_attributedString.value_or(KRAttributedString {});
    const KRAttributedLabelAttributes over = attributes();
    for (KRAttributedString::Run &run : drawn.runs) {
        if (over.font)
            run.font = over.font;
        if (over.foregroundColor)
            run.foregroundColor = over.foregroundColor;
    }
    // The whole string carries the override, also where no run was given.
    KRAttributedString::Run whole { 0, int(drawn.string.size()), over.font, over.foregroundColor, false };
    // Put first so that the string's own runs are merged on top of it and their underlines are
    // kept.
    if (over.font || over.foregroundColor)
        drawn.runs.prepend(whole);
    return drawn;
}

std::unique_ptr<QTextDocument> KRAttributedLabel::makeDocument(qreal width) const
{
    const KRAttributedString drawn = attributedStringForDrawing();
    const KRAttributedLabelAttributes over = attributes();
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(font());
    QTextOption option;
    switch (over.alignment) {
    case TextAlignment::Center:
        option.setAlignment(Qt::AlignHCenter);
        break;
    case TextAlignment::Right:
        option.setAlignment(Qt::AlignRight);
        break;
    default:
        option.setAlignment(Qt::AlignLeft);
        break;
    }
    switch (over.lineBreakMode) {
    case LineBreakMode::WordWrap:
        option.setWrapMode(QTextOption::WordWrap);
        break;
    case LineBreakMode::CharWrap:
        option.setWrapMode(QTextOption::WrapAnywhere);
        break;
    default:
        option.setWrapMode(QTextOption::NoWrap);
        break;
    }
    document->setDefaultTextOption(option);
    const bool truncating = over.lineBreakMode == LineBreakMode::TruncateHead
        || over.lineBreakMode == LineBreakMode::TruncateMiddle || over.lineBreakMode == LineBreakMode::TruncateTail;
    // Without a positive width there is nothing to cut to, so the text goes in whole and
    // unwrapped.
    if (truncating && width > 0) {
        // Each paragraph on one line, cut to the width.
        KRAttributedString cut;
        int start = 0;
        // The limit is inclusive so that an empty last paragraph is visited too. For "ab\ncd" the
        // starts are 0 and 3; for "a\n" they are 0 and 2, the second giving an empty line.
        while (start <= drawn.string.size()) {
            qsizetype end = drawn.string.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = drawn.string.size();
            cut = attributedLabelJoined(cut,
                attributedLabelTruncatedLine(
                    attributedLabelSlice(drawn, start, int(end)), over.lineBreakMode, width, font()));
            // The newline is put back with its attributes; otherwise the paragraphs would run
            // together.
            if (end < drawn.string.size())
                cut = attributedLabelJoined(cut, attributedLabelSlice(drawn, int(end), int(end) + 1));
            start = int(end) + 1;
        }
        attributedLabelFill(*document, cut);
    } else {
        attributedLabelFill(*document, drawn);
    }
    // Centre and right alignment need this width to align against.
    if (width > 0)
        document->setTextWidth(width);

    return document;
}

QSizeF KRAttributedLabel::sizeThatFits(const QSizeF &size) const
{
    if (!m_attributedString)
        return Label::sizeThatFits(size);
    auto document = makeDocument(size.width());
    QSizeF needed = document->size();
    // A document with a text width can report that full width even for short text; the ideal width
    // brings it back to what the lines take up.
    if (size.width() > 0)
        needed.setWidth(std::min(needed.width(), document->idealWidth()));
    // An underlined first character adds 3 to the height before rounding: 17.2 becomes 20.2 and
    // then 21.
    if (m_attributedString->firstCharacterUnderlined())
        needed.rheight() += 3;
    return QSizeF(std::ceil(needed.width()), std::ceil(needed.height()));
}

void KRAttributedLabel::drawTextInRect(QPainter &painter, const QRectF &rect)
{
    if (!m_attributedString) {
        Label::drawTextInRect(painter, rect);
        return;
    }
    // Laid out again at the width drawn into, so a frame narrower than the measured size wraps or
    // truncates afresh.
    auto document = makeDocument(rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    // The painter has already been moved to the corner of the rectangle, so the clip starts at the
    // origin.
    painter.setClipRect(QRectF(QPointF(), rect.size()));
    QAbstractTextDocumentLayout::PaintContext context;
    // Used for characters whose runs set no colour, which can occur when the string's own colours
    // are applied.
    context.palette.setColor(QPalette::Text, textColor());
    document->documentLayout()->draw(&painter, context);
    painter.restore();
}

void KRAttributedLabel::touchesBegan(const platform::ui::Touch &)
{
    setHighlighted(true);
}

void KRAttributedLabel::touchesEnded(const platform::ui::Touch &)
{
    setHighlighted(false);
}
