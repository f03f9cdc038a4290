#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/app/CItemTree.h"

// The fields and rules of the item value dialog ("添加数据"): one data item
// that is not a list, as item list text: a type row, and either one ASCII
// text (A mode) or a list of values (value mode).
//
// The window shows these fields and forwards its events: before a button
// runs, it copies what the user typed into SetValueText / SetAsciiText;
// after it, it shows the fields again. Values keep the order in which they
// were entered or stored: the values of the message are never reordered.
//
// A value the user enters must be one its type takes (ItemValueCheck.h):
// add, replace and OK refuse any other with a message-box text and change
// nothing. The values the dialog opened on are taken as they stand while
// their type row stays the one they were stored under. A value typed into
// the value edit and not yet added is never dropped: OK adds it as the add
// button does, or, while a value row is chosen (the text may be meant to
// replace it), refuses and asks which. A type typed into the combo's field
// is taken when it names a row; OK refuses one that names none.
//
// A change between "A" and a value type moves the data along: the values
// become the ASCII text, separated by blanks, and the words of the ASCII
// text become values (checked at OK like any value entered). A change back
// with nothing edited in between gives back the data as it was, byte for
// byte, blanks and tabs and all. Data the other mode cannot hold stays
// where it is, and OK under that mode refuses while it is there: values
// whose text would be longer than the ASCII edit holds, an ASCII text too
// long to edit.
//
// Nothing is ever cut: an ASCII text of any length is written back as it
// came. A stored one longer than kMaxAsciiEdit bytes (laying out a text of
// megabytes in an edit line takes seconds) is shown in part, read-only, and
// kept as it is; it is not split into values either.
//
// Window thread only.
class CItemValueFields
{
public:
    // The type rows of the combo box, in this order; no row for lists or HEX.
    static constexpr std::array<std::string_view, 13> kTypeRows = {
        "A", "BOOL", "B", "I1", "I2", "I4", "I8", "U1", "U2", "U4", "U8", "F4", "F8"};
    static constexpr int kNoRow = -1;
    // The longest stored ASCII text, in bytes, the ASCII edit shows for
    // editing: an edit line lays out its whole text at every change, some
    // tens of milliseconds for this much. A text the user typed or pasted
    // stays editable whatever its length.
    static constexpr size_t kMaxAsciiEdit = 65536;
    // The most bytes of values a change to "A" joins into the ASCII text,
    // so that choosing a type stays quick.
    static constexpr size_t kMaxJoinedValues = 32767;
    // The most values the value list holds: the item editor refuses to open
    // the dialog on an item of more (CItemEditor::ModifyRefusal).
    static constexpr size_t kMaxValues = 1000000;
    // How much of a text too long to edit is shown.
    static constexpr size_t kAsciiStartShown = 2000;

    // The item text to start from (a node's item text, or none to add one);
    // call before Open.
    void SetValue(std::string itemText);
    // After Ok: the item text produced; otherwise the one given.
    const std::string& GetValue() const;

    // The dialog opens: A mode, row "A", then the fields are filled from
    // the item text. The first row equal to element 0 is selected; without
    // one, row "A" stays selected. For "A" the ASCII text is element 1; for
    // any other element 0 (a match or none) the further elements become
    // the values, in their order, and the dialog is in value mode.
    void Open();

    int SelectedType() const { return m_typeRow; }
    bool IsAsciiMode() const { return m_asciiMode; }
    const std::string& AsciiText() const { return m_asciiText; }
    const std::string& ValueText() const { return m_valueText; }
    const std::vector<std::string>& Values() const { return m_values; }
    int SelectedValue() const { return m_valueRow; }

    void SetAsciiText(std::string text);
    // Whether the ASCII text is one the ASCII edit shows for editing. A
    // longer one is shown as AsciiStart and AsciiTooLongMark, read-only, and
    // the window never takes the edit's text for it.
    bool IsAsciiEditable() const { return m_asciiEditable; }
    CaptionHead AsciiStart() const;
    std::string AsciiTooLongMark() const;
    void SetValueText(std::string text) { m_valueText = std::move(text); }

    // The user chose a type row: A mode for "A", value mode for the others;
    // the data moves to the mode's field when the mode changes. kNoRow
    // selects none and keeps the mode.
    void SelectType(int row);
    // The user typed into the combo's own field: the row whose text is the
    // text typed is selected as by SelectType; with none, no row is selected.
    void TypeTyped(std::string text);
    // Add: the value text becomes the last value. Returns the refusal text
    // when the selected type row does not take it (nothing added), else "".
    std::string AddValue();
    // Replace: the selected value becomes the value text, in its place;
    // refused as Add is.
    std::string ReplaceValue();
    // Delete: the selected value goes; the one before it is selected (none
    // when it was the first).
    void DeleteValue();
    // The user chose a value row: the value text becomes that value.
    void ChooseValue(int row);

    // OK: with a type row selected, the item text becomes the list text of
    // the row's text followed by the ASCII text ("A") or by every value.
    // Without a selected row OK refuses, naming the type typed. The row, not
    // the mode, decides between the ASCII text and the values. A value not
    // yet added is added first. Returns the refusal text, and changes
    // nothing, when no row is selected, a value is not one the row takes or
    // a typed value waits beside a chosen row; "" when the item text was
    // made.
    std::string Ok();

private:
    bool IsValueRow(int row) const;
    // The selected row's text; empty when none is selected.
    std::string_view TypeText() const;
    // The refusal of a value the user entered: "" when the row takes it.
    std::string Check(const std::string& value) const;
    // Typed into the value edit and neither added nor put in place yet.
    bool ValueTextWaits() const;
    // The refusal of the first value OK would write that the row does not
    // take; values the dialog opened on pass under their own row.
    std::string CheckValues() const;
    // A change between A mode and value mode: the values join into the
    // ASCII text, or the ASCII text's words become values; or, right after
    // the change the other way and nothing edited, the data as it was.
    void MoveData(bool toAscii);
    // The move itself; false when the data stays where it is (the other
    // mode cannot hold it). The data as it was is moved into `before`.
    struct Data
    {
        std::string ascii;
        std::vector<std::string> values;
        std::vector<bool> stored;
        int valueRow = kNoRow;
        bool asciiEditable = true;
    };
    bool MoveDataOver(bool toAscii, Data* before);
    // Every change of the data counts (not a choice of a row or a type).
    void Edited() { ++m_edits; }

    std::string m_itemText;
    int m_typeRow = 0;
    bool m_asciiMode = true;
    std::string m_asciiText;
    bool m_asciiEditable = true;  // the ASCII edit holds the whole text
    std::string m_valueText;
    std::vector<std::string> m_values;
    std::vector<bool> m_stored;  // per value: one the dialog opened on
    int m_valueRow = kNoRow;
    int m_openedRow = 0;          // the type row the dialog opened on
    std::string m_settledText;    // the value text as last added, put or chosen
    std::string m_typedText;      // the combo's text: the row's or the one typed
    // The data as it stood before the last change of mode (none when that
    // change moved nothing), and the count of edits when it was made.
    struct LastMove
    {
        std::optional<Data> before;
        size_t edits = 0;
    };
    std::optional<LastMove> m_lastMove;
    size_t m_edits = 0;
};
