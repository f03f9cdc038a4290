#pragma once

#include <QFont>
#include <QString>
#include <QStyledItemDelegate>
#include <memory>
#include <optional>

class TextWidths;

// Draws and measures a view's items as Qt's own delegate does, except a text
// of more than kLongText characters (a value node holding an array of many
// values): Qt lays out and elides such a text whole at every measurement and
// every paint, seconds for a million characters. Its width comes from
// TextWidths, and only the part inside the viewport is laid out and drawn,
// at the place it has in the whole text. Window thread only.
class LongTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr qsizetype kLongText = 1000;

    explicit LongTextDelegate(QObject* parent = nullptr);
    ~LongTextDelegate() override;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The same for a view that draws its items without a model: the item's
    // option is made already (text and features as initStyleOption sets
    // them, state, rect, widget).
    QSize ItemSize(const QStyleOptionViewItem& item) const;
    void PaintItem(QPainter* painter, const QStyleOptionViewItem& item) const;

private:
    // The item's option when it is a long text this draws, else nothing.
    bool LongTextOption(const QStyleOptionViewItem& option, const QModelIndex& index,
                        QStyleOptionViewItem* item) const;
    // Whether an item's option is one of a long text this draws.
    static bool IsLongText(const QStyleOptionViewItem& item);
    std::optional<QSize> LongTextSize(const QStyleOptionViewItem& item) const;
    // False when the text could not be placed (TextWidths does not measure
    // it): nothing was drawn.
    bool PaintLongText(QPainter* painter, const QStyleOptionViewItem& item) const;
    TextWidths& Widths(const QFont& font) const;

    mutable std::unique_ptr<TextWidths> m_widths;
    // The last long text measured: views ask for the same size many times.
    // Holding the text keeps its characters, so the same address is the same
    // text.
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable QSize m_measuredSize;
};
