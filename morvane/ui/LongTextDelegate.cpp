/*
 * Takes over sizing and painting for items whose option holds a long single left-aligned line; all
 * others go to QStyledItemDelegate or the style. Widths come from a TextWidths rebuilt per font
 * and scaled from a style-measured one-character sample, and the last size is cached by text
 * buffer and font. Painting draws the background, then the visible slice of text shifted to its
 * place, then the focus frame, each as a separate style call.
 */
#include "morvane/ui/LongTextDelegate.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <cmath>

#include "morvane/ui/TextWidths.h"

namespace {

// A short text of the kind measured, to learn the style's margins from.
const QString kSample = QStringLiteral("0");

QStyle* StyleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

LongTextDelegate::LongTextDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

LongTextDelegate::~LongTextDelegate() = default;

TextWidths& LongTextDelegate::Widths(const QFont& font) const
{
    // One TextWidths is kept and replaced whenever a different font is asked for, so alternating
    // fonts rebuild it each time.
    if (!m_widths || m_widths->Font() != font)
        m_widths = std::make_unique<TextWidths>(font);
    return *m_widths;
}

bool LongTextDelegate::IsLongText(const QStyleOptionViewItem& item)
{
    // One line of text alone, laid out from the left.
    const auto others = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                        QStyleOptionViewItem::HasDecoration;
    // Wrapping, check boxes, icons, right-to-left text or a centred or right alignment send the
    // item to the ordinary delegate.
    return item.text.size() > kLongText && !(item.features & others) &&
           item.direction == Qt::LeftToRight &&
           (item.displayAlignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft;
}

bool LongTextDelegate::LongTextOption(const QStyleOptionViewItem& option,
                                      const QModelIndex& index, QStyleOptionViewItem* item) const
{
    // An item whose model already gives a size hint is left to the ordinary delegate, both for its
    // size and for painting.
    if (index.data(Qt::SizeHintRole).isValid())
        return false;
    *item = option;
    initStyleOption(item, index);
    return IsLongText(*item);
}

QSize LongTextDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyleOptionViewItem item;
    if (!LongTextOption(option, index, &item))
        return QStyledItemDelegate::sizeHint(option, index);
    if (const std::optional<QSize> size = LongTextSize(item))
        return *size;
    return QStyledItemDelegate::sizeHint(option, index);
}

QSize LongTextDelegate::ItemSize(const QStyleOptionViewItem& item) const
{
    if (IsLongText(item)) {
        if (const std::optional<QSize> size = LongTextSize(item))
            return *size;
    }
    return StyleOf(item)->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), item.widget);
}

std::optional<QSize> LongTextDelegate::LongTextSize(const QStyleOptionViewItem& item) const
{
    // The same character buffer and length mean the same text, since m_measuredText keeps that
    // buffer alive.
    if (item.text.constData() == m_measuredText.constData() &&
        item.text.size() == m_measuredText.size() && item.font == m_measuredFont)
        return m_measuredSize;
    QStyleOptionViewItem sample = item;
    sample.text = kSample;
    // The style's size for a one-character sample carries its margins; TextWidths widens it by how
    // much wider the long text is.
    const QSize sampleSize =
        StyleOf(item)->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), item.widget);
    const std::optional<QSize> size = Widths(item.font).ItemSize(item.text, kSample, sampleSize);
    if (!size)
        return std::nullopt;
    m_measuredText = item.text;
    m_measuredFont = item.font;
    m_measuredSize = *size;
    return size;
}

void LongTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem item;
    // When the slice cannot be placed nothing has been drawn yet, so the ordinary paint runs
    // whole.
    if (!LongTextOption(option, index, &item) || !PaintLongText(painter, item))
        QStyledItemDelegate::paint(painter, option, index);
}

void LongTextDelegate::PaintItem(QPainter* painter, const QStyleOptionViewItem& item) const
{
    if (IsLongText(item) && PaintLongText(painter, item))
        return;
    StyleOf(item)->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
}

bool LongTextDelegate::PaintLongText(QPainter* painter, const QStyleOptionViewItem& item) const
{
    const auto* view = qobject_cast<const QAbstractScrollArea*>(item.widget);
    if (!view)
        return false;
    QStyle* style = StyleOf(item);
    const QWidget* widget = item.widget;
    TextWidths& widths = Widths(item.font);

    // The characters that can show in the viewport, with a few more on both
    // sides for glyphs whose ink reaches past their advance. Positions count
    // from where the style puts the text's first character.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // The text is taken to start one pixel past the focus frame margin from the item's left edge.
    const qreal textLeft = item.rect.left() + margin;
    // Four of the font's widest glyphs of slack on each side.
    const qreal slack = 4 * QFontMetricsF(item.font).maxWidth();
    const QRect visible = view->viewport()->rect();
    // The visible right edge, clamped to the item's, as an exclusive bound plus slack.
    const qreal right = std::min<qreal>(visible.right(), item.rect.right()) + 1 + slack;
    const std::optional<TextWidths::Position> first =
        widths.FirstAtOrAfter(item.text, visible.left() - textLeft - slack);
    const std::optional<TextWidths::Position> end = widths.FirstAtOrAfter(item.text, right - textLeft);
    if (!first || !end)
        return false;

    // In the style's order: background and selection, text, focus frame
    // (which some styles lay over the text); each drawn on its own.
    QStyleOptionViewItem background = item;
    // With the text emptied and the focus flag cleared, the style draws only background and
    // selection.
    background.text.clear();
    background.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    // Equal positions mean no character falls in range, so only the background and focus are
    // drawn.
    if (first->index < end->index) {
        // Only the part that can show, moved to where it stands in the whole
        // text, over the background already drawn; the style's own clip is
        // the item's rectangle.
        QStyleOptionViewItem text = item;
        // The background is already drawn and must not be painted again, the selection highlight
        // included, in every colour group.
        text.backgroundBrush = Qt::NoBrush;
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            text.palette.setBrush(group, QPalette::Highlight, Qt::transparent);
        text.text = item.text.mid(first->index, end->index - first->index);
        text.state &= ~QStyle::State_HasFocus;
        // Narrows the rect by the offset so that after the translation its right edge stays where
        // the item's was; a first character at 4000.6 px leaves it 4000 px narrower.
        text.rect.setWidth(item.rect.width() - static_cast<int>(std::floor(first->x)));
        painter->save();
        // The clip is set before translating, so it stays in the item's own coordinates.
        painter->setClipRect(item.rect, Qt::IntersectClip);
        painter->translate(first->x, 0);
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
        painter->restore();
    }
    if (item.state & QStyle::State_HasFocus) {
        // As the style frames an item's focus after its text.
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(item);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &item, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            (item.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        // The frame is drawn against the highlight colour when the item is selected and the window
        // colour otherwise, from the disabled group for a disabled item.
        focus.backgroundColor = item.palette.color(
            group, (item.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    return true;
}
