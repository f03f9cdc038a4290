/*
 * A proxy style hands the drawing of tree branches to a separately created Windows style and all
 * other drawing to the application's style; ApplyTreeStyle installs it and fixes the tree's
 * behaviour.
 */
#include "morvane/ui/TreeStyle.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTreeWidget>
#include <memory>

namespace {

// The program's style, except for the branches of a tree: dotted lines and
// boxed plus and minus buttons, drawn by the classic Windows style.
class BranchLineStyle : public QProxyStyle
{
public:
    // QStyleFactory returns null when no style of that name exists; the branches then fall back to
    // the base style.
    BranchLineStyle()
        : m_lines(QStyleFactory::create(QStringLiteral("Windows")))
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorBranch && m_lines) {
            m_lines->drawPrimitive(element, option, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    std::unique_ptr<QStyle> m_lines;
};

}  // namespace

void ApplyBranchLineStyle(QWidget* widget)
{
    auto* style = new BranchLineStyle;
    // setStyle does not take ownership, so parenting the style to the widget ends its life with
    // the widget.
    style->setParent(widget);
    widget->setStyle(style);
}

void ApplyTreeStyle(QTreeWidget* tree)
{
    ApplyBranchLineStyle(tree);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setItemsExpandable(true);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setExpandsOnDoubleClick(true);
    // The column takes its contents' width rather than the viewport's.
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
}
