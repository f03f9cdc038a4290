#include "morvane/app/CItemValueFields.h"

#include "common/wrapper/CommonWrapper.h"

void CItemValueFields::SetValue(std::string itemText)
{
    m_itemText = std::move(itemText);
}

std::string CItemValueFields::GetValue() const
{
    return m_itemText;
}

void CItemValueFields::Open()
{
    m_asciiMode = true;
    m_typeRow = 0;
    m_asciiText.clear();
    m_valueText.clear();
    m_values.clear();
    m_valueRow = kNoRow;

    std::vector<std::string> elements;
    ListSplit(m_itemText, elements);  // a malformed text is shown as no text
    if (elements.empty())
        return;
    std::string_view compared;
    for (int row = 0; row < static_cast<int>(kTypeRows.size()); ++row) {
        compared = kTypeRows[static_cast<size_t>(row)];
        if (compared == elements[0]) {
            m_typeRow = row;
            break;
        }
    }
    if (compared == "A") {
        if (elements.size() > 1)
            m_asciiText = elements[1];
        return;
    }
    m_values.assign(elements.begin() + 1, elements.end());
    m_asciiMode = false;
}

void CItemValueFields::SelectType(int row)
{
    if (row < 0 || row >= static_cast<int>(kTypeRows.size())) {
        m_typeRow = kNoRow;
        return;
    }
    m_typeRow = row;
    m_asciiMode = kTypeRows[static_cast<size_t>(row)] == "A";
}

void CItemValueFields::AddValue()
{
    m_values.push_back(m_valueText);
}

void CItemValueFields::ReplaceValue()
{
    if (!IsValueRow(m_valueRow))
        return;
    m_values[static_cast<size_t>(m_valueRow)] = m_valueText;
}

void CItemValueFields::DeleteValue()
{
    if (!IsValueRow(m_valueRow))
        return;
    m_values.erase(m_values.begin() + m_valueRow);
    m_valueRow = m_valueRow - 1;  // kNoRow after the first row
}

void CItemValueFields::ChooseValue(int row)
{
    if (!IsValueRow(row)) {
        m_valueRow = kNoRow;
        return;
    }
    m_valueRow = row;
    m_valueText = m_values[static_cast<size_t>(row)];
}

void CItemValueFields::Ok()
{
    if (m_typeRow == kNoRow)
        return;
    std::vector<std::string> parts{std::string(kTypeRows[static_cast<size_t>(m_typeRow)])};
    if (parts[0] == "A")
        parts.push_back(m_asciiText);
    else
        parts.insert(parts.end(), m_values.begin(), m_values.end());
    m_itemText = ListJoin(parts);
}

bool CItemValueFields::IsValueRow(int row) const
{
    return row >= 0 && row < static_cast<int>(m_values.size());
}
