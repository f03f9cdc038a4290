/*
 * Draws the message item tree as a one-column tree painted by hand on a scroll area, following the
 * look and behaviour of a tree view. m_rows maps each visible row to a node of the tree that
 * Tree() returns. Every row has the same height, so positions come from row times height minus the
 * scroll offset. Captions that are too long are cut to fit kMaxRowWidth and cached in
 * m_longCaptions. The content width only grows as rows come into sight, and it sets the horizontal
 * scroll range. The mouse, the keys and the context menu move the current node or open and close
 * nodes through m_editor. Edits that change the tree end in Redraw, which rebuilds the rows and
 * drops the caches.
 */
#include "morvane/ui/CMessageDataTreeView.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <optional>

#include "morvane/app/CItemMenu.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/CaptionCut.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/ui/CSmlAddDataDlg.h"
#include "morvane/ui/ContextMenu.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/HeadText.h"
#include "morvane/ui/LongTextDelegate.h"
#include "morvane/ui/MessageBoxes.h"
#include "morvane/ui/TextWidths.h"
#include "morvane/ui/TreeStyle.h"

namespace {

// The narrowest character of the font's printable ASCII, in pixels: a row
// of kMaxRowWidth pixels holds no more characters than that allows.
qreal NarrowestAdvance(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // Starts at the widest character and keeps the smallest advance of 0x21 to 0x7e. The floor of
    // 1 keeps callers that divide by the result from dividing by zero.
    qreal narrowest = metrics.maxWidth();
    for (char16_t c = 0x21; c < 0x7f; ++c)
        narrowest = std::min(narrowest, metrics.horizontalAdvance(QChar(c)));
    return std::max<qreal>(narrowest, 1);
}

}  // namespace

CMessageDataTreeView::CMessageDataTreeView(CMorvaneDoc& document, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_editor(document)
    , m_painter(std::make_unique<LongTextDelegate>())
{
    ApplyBranchLineStyle(this);
    setFocusPolicy(Qt::StrongFocus);
    // The viewport fills with the Base colour, so the area below the last row shows as background.
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

CMessageDataTreeView::~CMessageDataTreeView() = default;

void CMessageDataTreeView::OnInitialUpdate()
{
    // Starts the item editor with an empty text, then draws whatever tree it has.
    m_editor.ShowItemText("");
    Redraw();
}

void CMessageDataTreeView::OnUpdate(CDocumentView*, long hint, const void* pointer)
{
    m_editor.OnUpdate(hint, pointer);
    // A new tree has a new root node: only then is there anything to draw.
    if (Tree().Root() != m_drawnRoot)
        Redraw();
}

void CMessageDataTreeView::Redraw()
{
    // Rows, the caption cache and the content width all belong to the tree drawn before, so all
    // are made again. The current node is the tree's selection and counts as selected only when
    // there is one.
    m_rows.Rebuild(Tree());
    m_drawnRoot = Tree().Root();
    m_longCaptions.clear();
    m_contentWidth = 0;
    m_current = Tree().Selected();
    m_currentSelected = m_current != kNoItemNode;
    // The scroll range is set before ScrollToNode so that the node's row can be reached.
    // MeasureRowsInSight then widens the content from zero and sets the range again.
    UpdateScrollBars();
    if (m_current != kNoItemNode)
        ScrollToNode(m_current);
    MeasureRowsInSight();
    viewport()->update();
}

// ---- geometry ---------------------------------------------------------------

int CMessageDataTreeView::RowHeight() const
{
    // Zero means not yet measured; changeEvent sets it back to zero. The floor of 1 keeps RowAt
    // and paintEvent from dividing by zero.
    if (m_rowHeight == 0) {
        // Every row is one line of the same font: the style's size of one
        // is the size of all.
        QStyleOptionViewItem sample = ItemOption(kNoItemNode, QRect());
        sample.features |= QStyleOptionViewItem::HasDisplay;
        sample.text = QStringLiteral("0");
        m_rowHeight = std::max(
            1, style()->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), this).height());
    }
    return m_rowHeight;
}

qreal CMessageDataTreeView::Narrowest() const
{
    // Measured once per font; changeEvent zeroes it.
    if (m_narrowest == 0)
        m_narrowest = NarrowestAdvance(font());
    return m_narrowest;
}

int CMessageDataTreeView::Indentation() const
{
    return style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
}

ItemNodeId CMessageDataTreeView::NodeAtRow(int row) const
{
    // A negative row, as RowAt returns for a point outside the rows, gives no node.
    return row < 0 ? kNoItemNode : m_rows.At(static_cast<size_t>(row));
}

int CMessageDataTreeView::RowOfNode(ItemNodeId node) const
{
    const size_t row = m_rows.RowOf(node);
    return row == CItemTreeRows::kNoRow ? -1 : static_cast<int>(row);
}

int CMessageDataTreeView::RowAt(int y) const
{
    // Worked in long long so that the scroll value plus y cannot overflow. With scroll 100, row
    // height 20 and y 45: top 145, row 7. A row at or past RowCount gives -1.
    const long long top = static_cast<long long>(verticalScrollBar()->value()) + y;
    if (y < 0 || top < 0)
        return -1;
    const long long row = top / RowHeight();
    return row < RowCount() ? static_cast<int>(row) : -1;
}

int CMessageDataTreeView::Depth(ItemNodeId node) const
{
    return CItemTreeRows::Depth(Tree(), node);
}

int CMessageDataTreeView::RowLeft() const
{
    return -horizontalScrollBar()->value();
}

int CMessageDataTreeView::CaptionLeft(ItemNodeId node) const
{
    // The root has its branch too.
    return RowLeft() + (Depth(node) + 1) * Indentation();
}

ItemNodeId CMessageDataTreeView::NodeAt(const QPoint& viewportPoint) const
{
    const ItemNodeId node = NodeAtRow(RowAt(viewportPoint.y()));
    // A point left of the row's start (scrolled off) or right of the content width hits no node,
    // even inside a row.
    if (node == kNoItemNode || viewportPoint.x() < RowLeft() ||
        viewportPoint.x() >= RowLeft() + m_contentWidth)
        return kNoItemNode;
    return node;
}

QRect CMessageDataTreeView::NodeRect(ItemNodeId node) const
{
    const int row = RowOfNode(node);
    if (row < 0)
        return {};
    const int left = CaptionLeft(node);
    const long long top = static_cast<long long>(row) * RowHeight() - verticalScrollBar()->value();
    // The rect runs from the caption's left edge to the right end of the content, which is the
    // area a keyboard menu is placed against.
    return QRect(left, static_cast<int>(top), RowLeft() + m_contentWidth - left, RowHeight());
}

QSize CMessageDataTreeView::sizeHint() const
{
    return QSize(256, 192);
}

void CMessageDataTreeView::UpdateScrollBars()
{
    const QSize room = viewport()->size();
    // 1000 rows of 20 pixels in a viewport 400 high give a vertical range of 0 to 19600; the total
    // is clamped to int before it is set.
    const long long height = static_cast<long long>(RowCount()) * RowHeight();
    verticalScrollBar()->setRange(
        0, static_cast<int>(std::clamp<long long>(height - room.height(), 0, INT_MAX)));
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setSingleStep(RowHeight());
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setSingleStep(Indentation());
}

void CMessageDataTreeView::MeasureRowsInSight()
{
    // As a tree view sizes its column: from the rows near those in sight,
    // each its indentation and its caption's size; the column only grows
    // while the tree stays.
    const int height = RowHeight();
    // With scroll 100, row height 20 and a viewport 400 high: rows 5 up to 27, capped at RowCount.
    // The two extra rows cover a partly shown row and the next one.
    const int first = std::max(0, verticalScrollBar()->value() / height);
    const int last = std::min(RowCount(), first + viewport()->height() / height + 2);
    // Starting from the current width means the width never shrinks here; only Redraw and
    // changeEvent reset it.
    int widest = m_contentWidth;
    for (int row = first; row < last; ++row) {
        const ItemNodeId node = NodeAtRow(row);
        const int depth = Depth(node);
        const QStyleOptionViewItem option = ItemOption(node, QRect());
        widest = std::max(widest, (depth + 1) * Indentation() + m_painter->ItemSize(option).width());
    }
    // The scroll range is set again only when the width grew.
    if (widest != m_contentWidth) {
        m_contentWidth = widest;
        UpdateScrollBars();
    }
}

void CMessageDataTreeView::ScrollToNode(ItemNodeId node)
{
    const int row = RowOfNode(node);
    if (row < 0)
        return;
    // A row above the view moves to the top, and a row below it moves so that its bottom meets the
    // viewport's bottom. With rows of 20, row 30 (top 600), scroll 0 and a viewport of 400, the
    // value becomes 220.
    const long long top = static_cast<long long>(row) * RowHeight();
    const long long offset = verticalScrollBar()->value();
    const int room = viewport()->height();
    if (top < offset)
        verticalScrollBar()->setValue(static_cast<int>(top));
    else if (top + RowHeight() > offset + room)
        verticalScrollBar()->setValue(static_cast<int>(top + RowHeight() - room));
    // As a tree view brings its one column into view: from its left edge.
    if (m_contentWidth > viewport()->width())
        horizontalScrollBar()->setValue(0);
}

// ---- captions ---------------------------------------------------------------

QString CMessageDataTreeView::ShownText(ItemNodeId node) const
{
    return Tree().Contains(node) ? CaptionFor(node, Depth(node)) : QString();
}

QString CMessageDataTreeView::CaptionFor(ItemNodeId node, int depth) const
{
    // Only cut or long captions are cached; a short whole one is made again each time.
    if (const auto cached = m_longCaptions.constFind(node); cached != m_longCaptions.cend())
        return *cached;
    const QFontMetricsF metrics(font());
    // The row begins after the indentation of the depth and the branch,
    // and the item keeps margins of a few characters' width.
    const qreal room = kMaxRowWidth - (depth + 1) * Indentation() - 8 * metrics.maxWidth();
    // More bytes than could show: as many characters as the narrowest fit,
    // each of up to four bytes.
    const auto bytes = static_cast<size_t>(std::max<qreal>(room, 0) / Narrowest()) * 4 + 4;
    const CaptionHead head = Tree().CaptionStart(node, bytes);
    const QString caption = HeadText(head);
    // A whole head of at most kLongText characters is returned as it is, with no measuring.
    if (head.whole && caption.size() <= LongTextDelegate::kLongText)
        return caption;

    TextWidths widths(font());
    const std::optional<qreal> width = widths.NaturalWidth(caption);
    QString shown = caption;
    // The caption is cut when the head was not whole or when it is too wide. Where TextWidths
    // cannot measure the text, the width is taken as its length times the widest character.
    if (!head.whole || !(width ? *width <= room : caption.size() * metrics.maxWidth() <= room)) {
        const size_t count = Tree().ValueCount(node);
        std::string end(1, ' ');
        end += CutCaptionEnd(count);
        // The end that a cut caption gets, a space and CutCaptionEnd of the value count, is taken
        // off the room before the characters are counted.
        const qreal textRoom = room - metrics.horizontalAdvance(DisplayText(end));
        // Characters that fit: measured where the text is one TextWidths
        // measures, else as wide as the widest character.
        qsizetype fits =
            static_cast<qsizetype>(std::max<qreal>(textRoom, 0) / metrics.maxWidth());
        if (width) {
            if (const auto first = widths.FirstAtOrAfter(caption, textRoom))
                fits = std::max<qsizetype>(first->index - 1, 0);
        }
        fits = std::min(fits, caption.size());
        // Never one half of a character outside the BMP.
        if (fits > 0 && caption[fits - 1].isHighSurrogate())
            --fits;
        const QByteArray utf8 = caption.toUtf8();
        // CutCaption and EndCutCaption work in UTF-8 bytes, so the count of characters that fit
        // becomes the byte length of those characters.
        const auto byteRoom = static_cast<size_t>(caption.left(fits).toUtf8().size());
        const std::string_view all(utf8.constData(), static_cast<size_t>(utf8.size()));
        // A whole head is cut by CutCaption and a partial one by EndCutCaption.
        shown = QString::fromUtf8(head.whole ? CutCaption(all, byteRoom, count)
                                             : EndCutCaption(all, byteRoom, count));
    }
    m_longCaptions.insert(node, shown);
    return shown;
}

// ---- painting ---------------------------------------------------------------

QStyleOptionViewItem CMessageDataTreeView::ItemOption(ItemNodeId node, const QRect& rect) const
{
    // What a tree view hands its delegate for an item of one column.
    QStyleOptionViewItem option;
    option.initFrom(this);
    // initFrom sets hover and focus from the widget. Both are cleared, and focus is set again only
    // on the current node while the view has focus.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    option.font = font();
    option.fontMetrics = QFontMetrics(font());
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    option.decorationSize = QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = Qt::ElideRight;
    option.showDecorationSelected =
        style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
    option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    option.locale = locale();
    option.locale.setNumberOptions(QLocale::OmitGroupSeparator);
    option.widget = this;
    option.rect = rect;
    // With kNoItemNode the option carries no node state and no text; RowHeight and PaintBranches
    // start from it.
    if (node == kNoItemNode)
        return option;
    if (Tree().IsExpanded(node))
        option.state |= QStyle::State_Open;
    if (Tree().ChildCount(node) > 0)
        option.state |= QStyle::State_Children;
    if (CItemTreeRows::HasNextSibling(Tree(), node))
        option.state |= QStyle::State_Sibling;
    if (node == m_current) {
        // The current node made by keyboard focus alone is drawn with focus but not selected.
        if (m_currentSelected)
            option.state |= QStyle::State_Selected;
        if (hasFocus())
            option.state |= QStyle::State_HasFocus;
    }
    if (option.state & QStyle::State_Enabled) {
        // An enabled option takes the Active or Inactive colours according to the State_Active
        // flag that initFrom set.
        option.palette.setCurrentColorGroup(
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive);
    }
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = CaptionFor(node, Depth(node));
    option.styleObject = nullptr;
    return option;
}

void CMessageDataTreeView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int height = RowHeight();
    const QRect area = event->rect();
    const long long offset = verticalScrollBar()->value();
    // The first row is found from the dirty rect's top plus the scroll offset. With offset 100,
    // rect top 0 and rows of 20, painting starts at row 5 at y 0. Painting stops past the rect's
    // bottom or at the last row.
    long long row = (offset + std::max(area.top(), 0)) / height;
    for (long long y = row * height - offset; row < RowCount() && y <= area.bottom();
         ++row, y += height)
        PaintRow(&painter, static_cast<int>(row), static_cast<int>(y));
}

void CMessageDataTreeView::PaintRow(QPainter* painter, int row, int y)
{
    const ItemNodeId node = NodeAtRow(row);
    const int indent = (Depth(node) + 1) * Indentation();
    const int left = RowLeft();
    // The branch columns fill the indentation to the left of the caption: one for the node and one
    // for each ancestor.
    const QRect branches(left, y, indent, RowHeight());
    QStyleOptionViewItem option =
        ItemOption(node, QRect(left + indent, y, m_contentWidth - indent, RowHeight()));

    // In a tree view's order: the branches' background (the selection), the
    // item's (alternate rows only), the branches, then the item.
    QStyleOptionViewItem panel = option;
    panel.rect = branches;
    if (style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &panel, this))
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &panel, painter, this);
    panel.state &= ~QStyle::State_Selected;
    panel.rect = option.rect;
    // This row panel covers only the item's rect, with the selection taken out.
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &panel, painter, this);
    PaintBranches(painter, node, branches);
    m_painter->PaintItem(painter, option);
}

void CMessageDataTreeView::PaintBranches(QPainter* painter, ItemNodeId node,
                                         const QRect& branches) const
{
    const int indent = Indentation();
    // With no indentation there are no branch columns to draw.
    if (indent == 0)
        return;
    QStyleOptionViewItem option = ItemOption(kNoItemNode, QRect());
    option.viewItemPosition = QStyleOptionViewItem::Invalid;
    QStyle::State extra = QStyle::State_None;
    if (isEnabled())
        extra |= QStyle::State_Enabled;
    if (window()->isActiveWindow())
        extra |= QStyle::State_Active;
    if (node == m_current && m_currentSelected)
        extra |= QStyle::State_Selected;
    const QPoint origin = painter->brushOrigin();
    // The brush origin is moved to the top of the content, so the style's branch patterns keep
    // their place as rows scroll.
    painter->setBrushOrigin(QPoint(0, -verticalScrollBar()->value()));

    // The node's own branch, then one column further out for each ancestor,
    // with a line down where that ancestor has a sibling below.
    QRect column(branches.right() + 1 - indent, branches.top(), indent, branches.height());
    option.rect = column;
    option.state = QStyle::State_Item | extra;
    if (CItemTreeRows::HasNextSibling(Tree(), node))
        option.state |= QStyle::State_Sibling;
    if (Tree().ChildCount(node) > 0)
        option.state |= QStyle::State_Children;
    if (Tree().IsExpanded(node))
        option.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
    for (ItemNodeId up = Tree().Parent(node); up != kNoItemNode; up = Tree().Parent(up)) {
        column.moveLeft(column.left() - indent);
        option.rect = column;
        // An ancestor's column gets no item, children or open state, so at most a line down is
        // drawn, and only where that ancestor has a sibling below.
        option.state = extra;
        if (CItemTreeRows::HasNextSibling(Tree(), up))
            option.state |= QStyle::State_Sibling;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
    }
    painter->setBrushOrigin(origin);
}

void CMessageDataTreeView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes both scroll ranges and may bring new rows into sight to be
    // measured.
    UpdateScrollBars();
    MeasureRowsInSight();
}

void CMessageDataTreeView::scrollContentsBy(int, int)
{
    // The shift is ignored: rows are painted from the scroll bars' values, so the whole viewport
    // is painted again, and newly shown rows may widen the content.
    MeasureRowsInSight();
    viewport()->update();
}

void CMessageDataTreeView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Row height, character widths, cut captions and content width all depend on the font and
        // style, so all are measured again; the zeroed values are filled in lazily.
        m_rowHeight = 0;
        m_narrowest = 0;
        m_longCaptions.clear();
        m_contentWidth = 0;
        UpdateScrollBars();
        MeasureRowsInSight();
    }
    QAbstractScrollArea::changeEvent(event);
}

void CMessageDataTreeView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // As a tree view: focus from the keyboard on a tree without a current
    // node makes its first one current, not selected.
    if (m_current == kNoItemNode && RowCount() > 0 && event->reason() != Qt::MouseFocusReason) {
        m_current = NodeAtRow(0);
        m_currentSelected = false;
    }
    viewport()->update();
}

void CMessageDataTreeView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---- the user ---------------------------------------------------------------

void CMessageDataTreeView::SetCurrentNode(ItemNodeId node)
{
    // A node outside the tree, or hidden under a closed node and so without a row, is ignored.
    if (!Tree().Contains(node) || RowOfNode(node) < 0)
        return;
    m_current = node;
    m_currentSelected = true;
    ScrollToNode(node);
    viewport()->update();
}

void CMessageDataTreeView::MoveCurrent(ItemNodeId node)
{
    // Key moves that find no node, such as going up from the root, leave the current node as it
    // is.
    if (node != kNoItemNode)
        SetCurrentNode(node);
}

void CMessageDataTreeView::SetNodeExpanded(ItemNodeId node, bool expanded)
{
    // Nothing happens when the node already has that state, so the rows are not rebuilt for
    // nothing.
    if (!Tree().Contains(node) || Tree().IsExpanded(node) == expanded)
        return;
    m_editor.SetExpanded(node, expanded);
    // Opening or closing changes which nodes have rows, so the row list is made again before the
    // current node is checked.
    m_rows.Rebuild(Tree());
    // A current node the closing hid gives way to the node closed.
    if (m_current != kNoItemNode && RowOfNode(m_current) < 0)
        m_current = node;
    UpdateScrollBars();
    MeasureRowsInSight();
    viewport()->update();
}

void CMessageDataTreeView::ToggleNode(ItemNodeId node)
{
    // A node without children has nothing to open.
    if (Tree().ChildCount(node) > 0)
        SetNodeExpanded(node, !Tree().IsExpanded(node));
}

void CMessageDataTreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const ItemNodeId node = NodeAt(point);
    // The pressed node is kept so that a double-click can tell whether its first click hit the
    // same node.
    m_pressed = node;
    if (node == kNoItemNode) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The box before a node with children opens or closes it; anywhere else
    // in its row the press makes the node current, with any button.
    const int boxLeft = CaptionLeft(node) - Indentation();
    if (point.x() >= boxLeft && point.x() < boxLeft + Indentation() &&
        Tree().ChildCount(node) > 0) {
        if (event->button() == Qt::LeftButton)
            ToggleNode(node);
        return;
    }
    SetCurrentNode(node);
}

void CMessageDataTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // The release is accepted here, so it does not go on to the parent widget.
    event->accept();
}

void CMessageDataTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // As a tree view: a double-click is a press unless its first click
    // pressed the same node; on a node's caption it opens or closes it.
    const QPoint point = event->position().toPoint();
    const ItemNodeId node = NodeAt(point);
    // A point left of the caption, such as on the box, is handled as a press, so the box toggles
    // once for each click.
    if (node == kNoItemNode || node != m_pressed || point.x() < CaptionLeft(node)) {
        mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton)
        ToggleNode(node);
}

void CMessageDataTreeView::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10, the keyboard's second key for the context menu.
    if (event->key() == Qt::Key_F10 &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        ShowKeyboardMenu();
        return;
    }
    const int rows = RowCount();
    // With no current node the row is -1, so Up and Down both go to row 0. On an empty tree
    // NodeAtRow(-1) gives no node and nothing moves.
    const int row = RowOfNode(m_current);
    // A viewport 400 high with rows of 20 gives a page of 20 rows; the floor of 1 keeps a tiny
    // viewport moving.
    const int page = std::max(1, viewport()->height() / RowHeight());
    switch (event->key()) {
    case Qt::Key_Up:
        MoveCurrent(row < 0 ? NodeAtRow(0) : NodeAtRow(std::max(row - 1, 0)));
        return;
    case Qt::Key_Down:
        MoveCurrent(NodeAtRow(std::min(row + 1, rows - 1)));
        return;
    case Qt::Key_PageUp:
        MoveCurrent(NodeAtRow(std::max(row - page, 0)));
        return;
    case Qt::Key_PageDown:
        MoveCurrent(NodeAtRow(std::min(row + page, rows - 1)));
        return;
    case Qt::Key_Home:
        MoveCurrent(NodeAtRow(0));
        return;
    case Qt::Key_End:
        MoveCurrent(NodeAtRow(rows - 1));
        return;
    case Qt::Key_Left:
        // Closes an open node, else goes up to its parent.
        if (Tree().ChildCount(m_current) > 0 && Tree().IsExpanded(m_current))
            SetNodeExpanded(m_current, false);
        else
            MoveCurrent(Tree().Parent(m_current));
        return;
    case Qt::Key_Right:
        // Opens a closed node, else goes down to its first child.
        if (Tree().ChildCount(m_current) > 0 && !Tree().IsExpanded(m_current))
            SetNodeExpanded(m_current, true);
        else
            MoveCurrent(Tree().Child(m_current, 0));
        return;
    case Qt::Key_Plus:
        SetNodeExpanded(m_current, true);
        return;
    case Qt::Key_Minus:
        SetNodeExpanded(m_current, false);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void CMessageDataTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // The viewport hands its mouse's menu events on as they are, in its own
    // coordinates.
    if (event->reason() == QContextMenuEvent::Mouse)
        OnRClick(event->pos());
    else
        ShowKeyboardMenu();
}

void CMessageDataTreeView::ShowKeyboardMenu()
{
    if (m_current == kNoItemNode) {
        // Without a current node the menu is still offered, for no node, at the viewport's
        // top-left corner.
        ShowContextMenu(kNoItemNode, QPoint(0, 0));
        return;
    }
    // The current node is scrolled into view first, so that NodeRect gives a rect inside the
    // viewport to place the menu against.
    ScrollToNode(m_current);
    ShowContextMenu(m_current, KeyboardMenuPoint(this, NodeRect(m_current)));
}

void CMessageDataTreeView::OnRClick(const QPoint& viewportPoint)
{
    ShowContextMenu(NodeAt(viewportPoint), viewportPoint);
}

void CMessageDataTreeView::ShowContextMenu(ItemNodeId node, const QPoint& viewportPoint)
{
    // The editor decides from the node whether a menu shows and what it offers.
    const ItemMenuState state = m_editor.RightClick(node);
    if (!state.show)
        return;
    // An id of 0, as when the menu is dismissed, runs nothing.
    if (const int id = ExecContextMenu(this, ItemMenu(state), viewportPoint))
        OnCommand(id);
}

void CMessageDataTreeView::OnCommand(int id)
{
    switch (id) {
    case ID_DATA_ADD:
        OnAddData();
        break;
    case ID_DATA_ADD_LIST:
        // Each edit redraws only when the editor reports that the tree changed.
        if (m_editor.AddList())
            Redraw();
        break;
    case ID_DATA_MODIFY:
        OnModifyItem();
        break;
    case ID_DATA_DELETE:
        if (m_editor.Delete())
            Redraw();
        break;
    default:
        break;
    }
}

void CMessageDataTreeView::OnAddData()
{
    CSmlAddDataDlg dialog(this);
    // The value reaches the editor only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted && m_editor.AddData(dialog.GetValue()))
        Redraw();
}

void CMessageDataTreeView::OnModifyItem()
{
    // When the editor refuses the change, its reason is shown and no dialog opens.
    if (const std::string refusal = m_editor.ModifyRefusal(); !refusal.empty()) {
        MorvaneMessageBox(this, refusal);
        return;
    }
    CSmlAddDataDlg dialog(this);
    // The dialog opens holding the item's current text for the user to edit.
    dialog.SetValue(m_editor.ModifyText());
    if (dialog.exec() == QDialog::Accepted && m_editor.Modify(dialog.GetValue()))
        Redraw();
}
