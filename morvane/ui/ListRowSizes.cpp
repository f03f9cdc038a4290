/*
 * Inserts list rows with a size hint taken from one sample row the style measured and widened by
 * TextWidths; the sample and the TextWidths are rebuilt whenever the list's font changes.
 */
#include "morvane/ui/ListRowSizes.h"

#include <QListWidget>

#include "morvane/ui/TextWidths.h"

ListRowSizes::ListRowSizes(QListWidget* list)
    : m_list(list)
{
}

ListRowSizes::~ListRowSizes() = default;

void ListRowSizes::Insert(int row, const QString& text)
{
    // A font change makes both the widths and the sample's size stale.
    if (!m_widths || m_widths->Font() != m_list->font()) {
        m_widths = std::make_unique<TextWidths>(m_list->font());
        m_sample.clear();
    }
    auto* item = new QListWidgetItem(text);
    const std::optional<QSize> size =
        m_sample.isEmpty() ? std::nullopt : m_widths->ItemSize(text, m_sample, m_sampleSize);
    if (size)
        item->setData(Qt::SizeHintRole, *size);
    m_list->insertItem(row, item);
    // Only the first nonempty, measurable text before any sample exists goes on to be measured by
    // the style.
    if (size || !m_sample.isEmpty() || text.isEmpty() || !m_widths->Measures(text))
        return;
    // The first row of a text measured here: the style's size for it.
    const QSize measured = m_list->sizeHintForIndex(m_list->model()->index(row, 0));
    if (!measured.isValid())
        return;
    m_sample = text;
    m_sampleSize = measured;
    item->setData(Qt::SizeHintRole, measured);
}
