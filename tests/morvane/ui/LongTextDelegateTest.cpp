// The item editor's delegate for long captions: a tree drawn with it looks,
// pixel for pixel, and measures like one drawn by Qt's own delegate, with the
// long caption selected or not, scrolled anywhere, and cut short with an
// ellipsis where the column ends.
#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "morvane/ui/LongTextDelegate.h"
#include "morvane/ui/TreeStyle.h"

namespace {

QString Repeated(const QString& part, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

QString ArrayCaption()
{
    QString caption = QStringLiteral("U4 ");
    for (int i = 0; i < 600; ++i)
        caption += QStringLiteral(" ") + QString::number(i * 7919u % 4294967u);
    return caption;
}

struct CaptionCase
{
    const char* name;
    QString caption;
};

// A tree as the item editor sets it up, holding the caption at its root.
class Tree : public QTreeWidget
{
public:
    Tree(const QString& caption, const QFont& font, bool longTextDelegate)
    {
        ApplyTreeStyle(this);
        setFont(font);
        if (longTextDelegate)
            setItemDelegate(new LongTextDelegate(this));
        resize(520, 160);
        auto* root = new QTreeWidgetItem(this);
        root->setText(0, caption);
        auto* child = new QTreeWidgetItem(root);
        child->setText(0, QStringLiteral("A \"x\""));
        expandAll();
    }

    using QTreeWidget::sizeHintForColumn;
};

void ShowFocused(Tree* tree)
{
    tree->show();
    tree->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tree));
    tree->setFocus();
}

// Both trees in the same state, then compared.
void ExpectAlike(Tree* fast, Tree* plain, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(fast->sizeHintForColumn(0), plain->sizeHintForColumn(0));
    EXPECT_EQ(fast->header()->sectionSize(0), plain->header()->sectionSize(0));
    ShowFocused(plain);
    const QImage expected = plain->grab().toImage();
    ShowFocused(fast);
    const QImage image = fast->grab().toImage();
    ASSERT_EQ(image.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

void ScrollBoth(Tree* fast, Tree* plain, int (*to)(const QScrollBar&))
{
    for (Tree* tree : {fast, plain}) {
        QScrollBar& bar = *tree->horizontalScrollBar();
        bar.setValue(to(bar));
    }
}

// Shows the caption in both trees, then compares them in every state.
void ExpectAlikeInEveryState(const QString& caption, const QFont& font)
{
    Tree fast(caption, font, true);
    Tree plain(caption, font, false);
    ExpectAlike(&fast, &plain, "shown");

    for (Tree* tree : {&fast, &plain})
        tree->setCurrentItem(tree->topLevelItem(0));
    ExpectAlike(&fast, &plain, "selected");

    ScrollBoth(&fast, &plain, [](const QScrollBar& bar) { return bar.maximum() / 2 + 3; });
    ExpectAlike(&fast, &plain, "scrolled to the middle");

    ScrollBoth(&fast, &plain, [](const QScrollBar& bar) { return bar.maximum(); });
    ExpectAlike(&fast, &plain, "scrolled to the end");

    // A column narrower than the caption: the end gives way to an ellipsis.
    for (Tree* tree : {&fast, &plain})
        tree->header()->setMaximumSectionSize(2000);
    ScrollBoth(&fast, &plain, [](const QScrollBar& bar) { return bar.maximum(); });
    ExpectAlike(&fast, &plain, "elided");

    for (Tree* tree : {&fast, &plain})
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    ExpectAlike(&fast, &plain, "elided, not selected");
}

}  // namespace

TEST(LongTextDelegate, DrawsAndMeasuresLongCaptionsAsQtDoes)
{
    const CaptionCase cases[] = {
        {"array of numbers", ArrayCaption()},
        {"kerning pairs", QStringLiteral("A \"") + Repeated(QStringLiteral("AVATAR To Wa LT "), 120) +
                              QStringLiteral("\"")},
        {"not ASCII", Repeated(QString::fromUtf8("中文 "), 700)},
        {"ligatures", Repeated(QStringLiteral("office staff "), 200)},
        {"short", QStringLiteral("U4  1 2 3")},
    };
    // The program's font, and one with kerning and ligatures where installed.
    std::vector<QFont> fonts{QApplication::font()};
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        fonts.emplace_back(QStringLiteral("DejaVu Sans"), 10);
    for (const QFont& font : fonts) {
        for (const CaptionCase& c : cases) {
            SCOPED_TRACE(font.family().toStdString() + ", " + c.name);
            ExpectAlikeInEveryState(c.caption, font);
        }
    }
}
