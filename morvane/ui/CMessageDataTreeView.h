#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QString>
#include <memory>

#include "morvane/app/CDocumentView.h"
#include "morvane/app/CItemEditor.h"
#include "morvane/app/CItemTreeRows.h"

class CMorvaneDoc;
class LongTextDelegate;
class QStyleOptionViewItem;

// The item editor, the top pane on the right: the data items of the message
// last clicked in the message tree, edited through its context menu and the
// item value dialog. It draws the editor's tree and forwards the user's
// actions to it.
//
// It looks and answers as a tree view of one column does (branch lines and
// boxes, selection, keys, a right-click on the node under the cursor), but
// keeps no item of its own per node: a body of a million items is a million
// rows of CItemTreeRows, and only the rows in sight are measured and drawn,
// so that showing it costs what reading it costs. Window thread only.
class CMessageDataTreeView : public QAbstractScrollArea, public CDocumentView
{
    Q_OBJECT

public:
    // The widest a row may be: as a tree view's column, which Qt makes at
    // most this wide and whose text past it is lost. A longer caption is cut
    // with a mark (CaptionCut.h).
    static constexpr int kMaxRowWidth = 1048575;

    CMessageDataTreeView(CMorvaneDoc& document, QWidget* parent = nullptr);
    ~CMessageDataTreeView() override;

    void OnInitialUpdate();
    void OnUpdate(CDocumentView* sender, long hint, const void* pointer) override;

    const CItemTree& Tree() const { return m_editor.Tree(); }

    // The rows shown, and the node of each.
    int RowCount() const { return static_cast<int>(m_rows.Count()); }
    ItemNodeId NodeAtRow(int row) const;
    // The node whose row holds a point of the viewport; kNoItemNode on empty
    // space (below the last row or right of the widest one).
    ItemNodeId NodeAt(const QPoint& viewportPoint) const;
    // The place of a node's caption in the viewport (its row without the
    // branches); empty when the node is not shown.
    QRect NodeRect(ItemNodeId node) const;
    // The caption as the row shows it.
    QString ShownText(ItemNodeId node) const;
    ItemNodeId CurrentNode() const { return m_current; }
    void SetCurrentNode(ItemNodeId node);
    void ScrollToNode(ItemNodeId node);
    bool IsNodeExpanded(ItemNodeId node) const { return Tree().IsExpanded(node); }
    void SetNodeExpanded(ItemNodeId node, bool expanded);

    // A right-click at a point of the viewport: the editor's menu for the
    // node there, or for none, then the chosen command.
    void OnRClick(const QPoint& viewportPoint);
    // The commands of the item editor's context menu on the node of the last
    // right-click.
    void OnCommand(int id);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The tree changed: its rows are laid out again and the node the
    // editor selected becomes the current one.
    void Redraw();
    void UpdateScrollBars();
    void ShowContextMenu(ItemNodeId node, const QPoint& viewportPoint);
    // From the keyboard: the current node, brought into view, with the menu
    // below the left end of its row; no node and the viewport's top left
    // corner without one.
    void ShowKeyboardMenu();
    void OnAddData();
    void OnModifyItem();

    int RowHeight() const;
    // The narrowest advance of the font's printable ASCII, measured once
    // for the font: every caption asks for it.
    qreal Narrowest() const;
    int Indentation() const;
    int RowOfNode(ItemNodeId node) const;
    int RowAt(int y) const;
    int Depth(ItemNodeId node) const;
    // The left of a row's branches and of its caption, in viewport
    // coordinates.
    int RowLeft() const;
    int CaptionLeft(ItemNodeId node) const;
    QStyleOptionViewItem ItemOption(ItemNodeId node, const QRect& rect) const;
    void PaintRow(QPainter* painter, int row, int y);
    void PaintBranches(QPainter* painter, ItemNodeId node, const QRect& branches) const;
    // The caption of a node at this depth as the row can show it.
    QString CaptionFor(ItemNodeId node, int depth) const;
    // Widens the content to the rows now in sight, as a tree view sizes its
    // column to its contents.
    void MeasureRowsInSight();
    void ToggleNode(ItemNodeId node);
    void MoveCurrent(ItemNodeId node);

    CItemEditor m_editor;
    CItemTreeRows m_rows;
    std::unique_ptr<LongTextDelegate> m_painter;
    ItemNodeId m_current = kNoItemNode;
    bool m_currentSelected = false;  // the current node is shown selected too
    ItemNodeId m_pressed = kNoItemNode;  // by the last press of a button
    ItemNodeId m_drawnRoot = kNoItemNode;
    int m_contentWidth = 0;
    mutable int m_rowHeight = 0;  // 0: not measured for the font yet
    mutable qreal m_narrowest = 0;  // 0: not measured for the font yet
    // Captions long enough to be cut, as shown: only they cost to make.
    mutable QHash<ItemNodeId, QString> m_longCaptions;
};
