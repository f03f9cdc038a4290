/*
 * Keeps the state of the item value dialog and turns it into item list text. Open fills the fields
 * from the text given to SetValue, the window's events then change the type row, the ASCII text
 * and the value list, and Ok checks everything and writes the new text that GetValue returns. A
 * change between "A" and a value type moves the data through MoveData and MoveDataOver, which
 * record the data as it was. That record, together with the edit count kept by Edited, lets a
 * change back made with nothing edited in between restore the data exactly.
 */
#include "morvane/app/CItemValueFields.h"

#include <utility>

#include "common/ListJoin.h"
#include "common/wrapper/CommonWrapper.h"
#include "morvane/app/CaptionCut.h"
#include "morvane/app/ItemValueCheck.h"

namespace {

std::string WaitingValueText(const std::string& value)
{
    return "值“" + value + "”还没有加入数据列表：请按“添加”加入，或按“更新”替换所选的值";
}

std::string UnknownTypeText(const std::string& typed)
{
    // With 13 rows, rows 0 to 10 are followed by the list separator, row 11 by the word for "or",
    // and row 12 by nothing, so the text ends "F4 or F8" in the message's language.
    std::string text = "类型“" + typed + "”不是可选的类型：请选择 ";
    const auto& rows = CItemValueFields::kTypeRows;
    for (size_t i = 0; i < rows.size(); ++i) {
        text += rows[i];
        text += i + 2 < rows.size() ? "、" : i + 2 == rows.size() ? " 或 " : "";
    }
    return text;
}

std::string HiddenValuesText(size_t count)
{
    return "数据列表中的 " + std::to_string(count) +
           " 个值太多，不能转成 A类型值：请选回数值类型，或删除这些值后再选 A";
}

std::string HiddenAsciiText(size_t bytes)
{
    return "A类型值有 " + std::to_string(bytes) + " 字节，超过能转成数据列表的 " +
           std::to_string(CItemValueFields::kMaxAsciiEdit) + " 字节：请选回 A";
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The words of an ASCII text, as the values of a value type.
std::vector<std::string> Words(std::string_view text)
{
    // Only blanks and tabs split words, so "  12\t 7 " gives "12" and "7"; blank runs at either
    // end or in the middle give no empty words.
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        const size_t begin = at;
        while (at < text.size() && !IsBlank(text[at]))
            ++at;
        if (at > begin)
            words.emplace_back(text.substr(begin, at - begin));
    }
    return words;
}

}  // namespace

void CItemValueFields::SetValue(std::string itemText)
{
    m_itemText = std::move(itemText);
}

const std::string& CItemValueFields::GetValue() const
{
    return m_itemText;
}

void CItemValueFields::Open()
{
    // Every field is reset first, so an open always starts from the same state whatever an earlier
    // open left behind.
    m_asciiMode = true;
    m_typeRow = 0;
    m_asciiText.clear();
    m_valueText.clear();
    m_values.clear();
    m_stored.clear();
    m_valueRow = kNoRow;
    m_openedRow = 0;
    m_settledText.clear();
    m_typedText = kTypeRows[0];
    m_lastMove.reset();
    m_edits = 0;
    m_asciiEditable = true;

    std::vector<std::string> elements;
    // ListSplit's outcome is not checked; any text that yields no elements returns here with the
    // reset fields, that is A mode, row "A" and an empty text.
    ListSplit(m_itemText, elements);  // a malformed text is shown as no text
    if (elements.empty())
        return;
    std::string_view compared;
    for (int row = 0; row < static_cast<int>(kTypeRows.size()); ++row) {
        compared = kTypeRows[static_cast<size_t>(row)];
        if (compared == elements[0]) {
            m_typeRow = row;
            m_openedRow = row;
            m_typedText = compared;
            break;
        }
    }
    // When no row matches, compared is left holding the last row checked ("F8"), not "A", so an
    // unknown element 0 takes the value path while row "A" stays selected.
    if (compared == "A") {
        if (elements.size() > 1)
            m_asciiText = elements[1];
        // Only a stored text longer than kMaxAsciiEdit becomes read-only; exactly 65536 bytes
        // stays editable.
        m_asciiEditable = m_asciiText.size() <= kMaxAsciiEdit;
        return;
    }
    m_values.assign(elements.begin() + 1, elements.end());
    // Every opened value is marked stored, so CheckValues lets it pass while the type row is still
    // m_openedRow.
    m_stored.assign(m_values.size(), true);
    m_asciiMode = false;
}

void CItemValueFields::SelectType(int row)
{
    // An out-of-range row clears the selection but keeps both the mode and m_typedText, so Ok can
    // still name the last type shown.
    if (row < 0 || row >= static_cast<int>(kTypeRows.size())) {
        m_typeRow = kNoRow;
        return;
    }
    m_typeRow = row;
    m_typedText = kTypeRows[static_cast<size_t>(row)];
    const bool asciiMode = m_typedText == "A";
    // Data moves only when the mode actually changes; switching between two value types leaves the
    // values alone.
    if (asciiMode != m_asciiMode)
        MoveData(asciiMode);
    m_asciiMode = asciiMode;
}

void CItemValueFields::TypeTyped(std::string text)
{
    int named = kNoRow;
    // Every row is compared with the text; the rows are all different, so at most one can match.
    for (int row = 0; row < static_cast<int>(kTypeRows.size()); ++row) {
        if (kTypeRows[static_cast<size_t>(row)] == text)
            named = row;
    }
    SelectType(named);
    // The typed text is kept even when it names no row, because UnknownTypeText reports exactly
    // what was typed.
    m_typedText = std::move(text);
}

void CItemValueFields::SetAsciiText(std::string text)
{
    // Setting the same text again neither counts as an edit nor affects whether a change back can
    // restore the data.
    if (text == m_asciiText)
        return;
    m_asciiText = std::move(text);
    m_asciiEditable = true;  // typed into the edit, which holds it
    Edited();
}

void CItemValueFields::MoveData(bool toAscii)
{
    // An equal edit count means nothing was edited since the last move, so this call undoes it
    // instead of moving the data again.
    if (m_lastMove && m_lastMove->edits == m_edits) {
        // Back again with nothing edited: the data as it was.
        if (std::optional<Data>& before = m_lastMove->before) {
            m_asciiText = std::move(before->ascii);
            m_asciiEditable = before->asciiEditable;
            m_values = std::move(before->values);
            m_stored = std::move(before->stored);
            m_valueRow = before->valueRow;
        }
        m_lastMove.reset();
        return;
    }
    Data before;
    const bool moved = MoveDataOver(toAscii, &before);
    // A refused move is still recorded, with no data, so that changing back right away only clears
    // the record and leaves everything as it is.
    m_lastMove = LastMove{moved ? std::optional<Data>(std::move(before)) : std::nullopt, m_edits};
}

bool CItemValueFields::MoveDataOver(bool toAscii, Data* before)
{
    if (toAscii) {
        // The joined size counts the existing ASCII text plus one separator per value: text ""
        // with values "1" and "23" gives 0 + 2 + 3 = 5.
        size_t joined = m_asciiText.size();
        for (const std::string& value : m_values)
            joined += value.size() + 1;
        if (m_values.empty() || joined > kMaxJoinedValues)
            return false;
        // The values are appended after any ASCII text already there, one blank before each, with
        // no blank at the start of an empty text.
        std::string text = m_asciiText;
        for (const std::string& value : m_values) {
            if (!text.empty())
                text += ' ';
            text += value;
        }
        before->asciiEditable = std::exchange(m_asciiEditable, true);
        before->ascii = std::exchange(m_asciiText, std::move(text));
        before->values = std::exchange(m_values, {});
        before->stored = std::exchange(m_stored, {});
        before->valueRow = std::exchange(m_valueRow, kNoRow);
        return true;
    }
    if (!IsAsciiEditable())
        return false;  // stays, for OK under "A"
    // The words are appended after any existing values and are marked unstored, so Ok checks them
    // against the new row.
    std::vector<std::string> words = Words(m_asciiText);
    // The values are copied rather than moved because they stay in place alongside the new words.
    before->values = m_values;
    before->stored = m_stored;
    before->valueRow = m_valueRow;
    before->asciiEditable = m_asciiEditable;
    before->ascii = std::exchange(m_asciiText, {});
    for (std::string& word : words) {
        m_values.push_back(std::move(word));
        m_stored.push_back(false);
    }
    return true;
}

CaptionHead CItemValueFields::AsciiStart() const
{
    CaptionHead start;
    // WholeCharactersEnd chooses the cut within kAsciiStartShown bytes and fills lastLineUtf8;
    // whole is true only when nothing was cut off.
    const size_t end = WholeCharactersEnd(m_asciiText, kAsciiStartShown, &start.lastLineUtf8);
    start.text = m_asciiText.substr(0, end);
    start.whole = end == m_asciiText.size();
    return start;
}

std::string CItemValueFields::AsciiTooLongMark() const
{
    return "…（共 " + std::to_string(m_asciiText.size()) +
           " 字节，太长，此处只显示开头，不能修改；确定时原样保留）";
}

std::string CItemValueFields::AddValue()
{
    // On a refusal the text is returned before anything is pushed, so the list, the settled text
    // and the edit count stay as they were.
    std::string refusal = Check(m_valueText);
    if (!refusal.empty())
        return refusal;
    m_values.push_back(m_valueText);
    m_stored.push_back(false);
    // Once it is settled, the same text no longer counts as waiting, so Ok will not add it a
    // second time.
    m_settledText = m_valueText;
    Edited();
    return {};
}

std::string CItemValueFields::ReplaceValue()
{
    if (!IsValueRow(m_valueRow))
        return {};
    std::string refusal = Check(m_valueText);
    if (!refusal.empty())
        return refusal;
    m_values[static_cast<size_t>(m_valueRow)] = m_valueText;
    // A replaced value loses its stored mark and is checked at Ok like any value entered.
    m_stored[static_cast<size_t>(m_valueRow)] = false;
    m_settledText = m_valueText;
    Edited();
    return {};
}

void CItemValueFields::DeleteValue()
{
    if (!IsValueRow(m_valueRow))
        return;
    m_values.erase(m_values.begin() + m_valueRow);
    // Both vectors are erased at the same index, so m_stored stays parallel to m_values.
    m_stored.erase(m_stored.begin() + m_valueRow);
    m_valueRow = m_valueRow - 1;  // kNoRow after the first row
    Edited();
}

void CItemValueFields::ChooseValue(int row)
{
    // An invalid row clears the selection but leaves the value text as it was.
    if (!IsValueRow(row)) {
        m_valueRow = kNoRow;
        return;
    }
    m_valueRow = row;
    m_valueText = m_values[static_cast<size_t>(row)];
    m_settledText = m_valueText;
}

std::string CItemValueFields::Ok()
{
    // The checks run in a fixed order and each returns before anything is written, so a refusal
    // leaves m_itemText unchanged.
    if (m_typeRow == kNoRow)
        return UnknownTypeText(m_typedText);
    const std::string_view type = TypeText();
    // Under a value type, a read-only text longer than kMaxAsciiEdit that never moved into values
    // blocks OK while it is still there.
    if (type != "A" && !m_asciiText.empty() && !IsAsciiEditable())
        return HiddenAsciiText(m_asciiText.size());
    if (type != "A") {
        if (std::string refusal = CheckValues(); !refusal.empty())
            return refusal;
        // A waiting text next to a chosen row could be meant to replace it, so Ok asks; with no
        // row chosen, it is added through AddValue and checked there.
        if (ValueTextWaits()) {
            if (IsValueRow(m_valueRow))
                return WaitingValueText(m_valueText);
            if (std::string refusal = AddValue(); !refusal.empty())
                return refusal;
        }
    }
    // Values that were too long to join into the ASCII text block OK under "A".
    if (type == "A" && m_asciiMode && !m_values.empty())
        return HiddenValuesText(m_values.size());
    if (type == "A") {
        // Without a copy of a text that may be megabytes, and in the room
        // of the text the dialog opened on, which is as large.
        m_itemText.clear();
        // Unquoted, type, blank and text fit that room exactly.
        common::TextWriter out(m_itemText, type.size() + 1 + m_asciiText.size());
        common::AppendElement(type, true, out);
        common::AppendElement(m_asciiText, false, out);
        return {};
    }
    std::vector<std::string> parts{std::string(type)};
    parts.insert(parts.end(), m_values.begin(), m_values.end());
    // Under a value type any ASCII text is dropped, because only the row's text and the values are
    // joined.
    m_itemText = ListJoin(parts);
    return {};
}

bool CItemValueFields::IsValueRow(int row) const
{
    return row >= 0 && row < static_cast<int>(m_values.size());
}

std::string_view CItemValueFields::TypeText() const
{
    return m_typeRow == kNoRow ? std::string_view() : kTypeRows[static_cast<size_t>(m_typeRow)];
}

std::string CItemValueFields::Check(const std::string& value) const
{
    return RefuseItemValue(TypeText(), value);
}

bool CItemValueFields::ValueTextWaits() const
{
    // An empty value text never waits, so an empty edit cannot add an empty value at OK.
    return !m_valueText.empty() && m_valueText != m_settledText;
}

std::string CItemValueFields::CheckValues() const
{
    for (size_t i = 0; i < m_values.size(); ++i) {
        // Opened values are skipped only while the row is the one they were stored under; after
        // any change of row every value is checked.
        if (m_stored[i] && m_typeRow == m_openedRow)
            continue;
        if (std::string refusal = Check(m_values[i]); !refusal.empty())
            return refusal;
    }
    return {};
}
