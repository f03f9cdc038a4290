#include "morvane/ui/CSmlAddDataDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QListWidget>
#include <QPushButton>
#include <limits>

#include "morvane/app/ChangedRows.h"
#include "morvane/ui/CMyEdit.h"
#include "morvane/ui/DialogLayout.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/HeadText.h"
#include "morvane/ui/MessageBoxes.h"

CSmlAddDataDlg::CSmlAddDataDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("添加数据"));
    DialogLayout layout(this, 316, 256);
    QPushButton* ok = layout.Button("ok", "确定", 115, 220, 60, 30, true);
    QPushButton* cancel = layout.Button("cancel", "取消", 250, 220, 60, 30);
    m_type = new QComboBox(this);
    m_type->setEditable(true);
    m_type->setInsertPolicy(QComboBox::NoInsert);
    // The field shows what was typed and nothing more: an inline completion
    // ("U" shown as "U1") would show a type the dialog has not taken.
    m_type->setCompleter(nullptr);
    m_type->setMaxVisibleItems(13);
    layout.Place(m_type, "type", 20, 15, 70, 14);
    m_values = new QListWidget(this);
    m_values->setSortingEnabled(false);
    m_rowSizes = std::make_unique<ListRowSizes>(m_values);
    layout.Place(m_values, "values", 210, 60, 80, 120);
    m_add = layout.Button("add", "添加", 120, 75, 60, 20);
    m_replace = layout.Button("replace", "更新", 120, 110, 60, 20);
    m_delete = layout.Button("delete", "删除", 120, 145, 60, 20);
    layout.Label("valuesLabel", "数据列表", 210, 44, 80, 16);
    m_value = layout.Edit("value", 15, 110, 70, 16);
    layout.Label("valueLabel", "值", 15, 95, 70, 16);
    m_ascii = layout.Edit("ascii", 85, 195, 205, 16);
    layout.Label("asciiLabel", "A类型值", 15, 195, 70, 16);
    // An edit line cuts what is typed or pasted past its length without a
    // word: these take any length, and the dialog says what it refuses.
    m_value->setMaxLength(std::numeric_limits<int>::max());
    m_ascii->setMaxLength(std::numeric_limits<int>::max());

    connect(ok, &QPushButton::clicked, this, &CSmlAddDataDlg::OnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (const std::string_view row : CItemValueFields::kTypeRows)
        m_type->addItem(DisplayText(row));
    connect(m_type, &QComboBox::activated, this, &CSmlAddDataDlg::OnTypeChosen);
    connect(m_type->lineEdit(), &QLineEdit::textEdited, this, &CSmlAddDataDlg::OnTypeTyped);
    connect(m_add, &QPushButton::clicked, this, &CSmlAddDataDlg::OnAdd);
    connect(m_replace, &QPushButton::clicked, this, &CSmlAddDataDlg::OnReplace);
    connect(m_delete, &QPushButton::clicked, this, &CSmlAddDataDlg::OnDelete);
    connect(m_values, &QListWidget::currentRowChanged, this, &CSmlAddDataDlg::OnValueChosen);
    m_fields.Open();
    ShowFields();
}

void CSmlAddDataDlg::EnableControls(bool aMode)
{
    m_ascii->setEnabled(aMode);
    m_value->setEnabled(!aMode);
    m_values->setEnabled(!aMode);
    m_add->setEnabled(!aMode);
    m_replace->setEnabled(!aMode);
    m_delete->setEnabled(!aMode);
}

void CSmlAddDataDlg::SetValue(std::string itemText)
{
    m_fields.SetValue(std::move(itemText));
}

const std::string& CSmlAddDataDlg::GetValue() const
{
    return m_fields.GetValue();
}

void CSmlAddDataDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CSmlAddDataDlg::OnInitDialog()
{
    m_initialised = true;
    m_fields.Open();
    ShowFields();
    m_type->setFocus();
}

void CSmlAddDataDlg::TakeTypedTexts()
{
    // A text left as it was shown keeps its bytes, GBK ones too; the start
    // of a text too long to edit is no text of the user's.
    m_fields.SetValueText(EditedText(m_value->text(), m_fields.ValueText()));
    if (m_fields.IsAsciiEditable())
        m_fields.SetAsciiText(EditedText(m_ascii->text(), m_fields.AsciiText()));
}

void CSmlAddDataDlg::ShowAsciiText()
{
    const std::string& bytes = m_fields.AsciiText();
    if (m_shownAscii && *m_shownAscii == bytes)
        return;  // laying out a long text again takes long
    m_shownAscii = bytes;
    const bool editable = m_fields.IsAsciiEditable();
    const QString shown = editable
                              ? DisplayText(bytes)
                              : HeadText(m_fields.AsciiStart()) +
                                    DisplayText(m_fields.AsciiTooLongMark());
    m_ascii->setReadOnly(!editable);
    if (m_ascii->text() != shown)
        m_ascii->setText(shown);
}

void CSmlAddDataDlg::ShowFields()
{
    const QSignalBlocker blockType(m_type);
    const QSignalBlocker blockValues(m_values);
    // A text typed into the combo's own field stays there while it names no
    // row; one that names a row is that row's text already.
    if (m_fields.SelectedType() != CItemValueFields::kNoRow &&
        m_type->currentIndex() != m_fields.SelectedType())
        m_type->setCurrentIndex(m_fields.SelectedType());
    EnableControls(m_fields.IsAsciiMode());
    ShowAsciiText();
    m_value->setText(DisplayText(m_fields.ValueText()));
    ShowValues();
    m_values->setCurrentRow(m_fields.SelectedValue());
}

void CSmlAddDataDlg::ShowValues()
{
    // A click changes one value at most: the rows before it and after it
    // stay, so that an array of 100,000 values is not shown anew.
    const std::vector<std::string>& values = m_fields.Values();
    const ChangedRows changed = FindChangedRows(m_shownValues, values);
    const int first = static_cast<int>(changed.first);
    if (first == 0 && changed.shownEnd == m_shownValues.size()) {
        m_values->clear();
    } else {
        for (int row = static_cast<int>(changed.shownEnd) - 1; row >= first; --row)
            delete m_values->takeItem(row);
    }
    for (size_t row = changed.first; row < changed.nowEnd; ++row)
        m_rowSizes->Insert(static_cast<int>(row), DisplayText(values[row]));
    // Only the rows that changed, not a copy of every value.
    const auto at = [](auto& list, size_t row) { return list.begin() + static_cast<std::ptrdiff_t>(row); };
    m_shownValues.erase(at(m_shownValues, changed.first), at(m_shownValues, changed.shownEnd));
    m_shownValues.insert(at(m_shownValues, changed.first), at(values, changed.first),
                         at(values, changed.nowEnd));
}

void CSmlAddDataDlg::OnTypeChosen(int row)
{
    TakeTypedTexts();
    m_fields.SelectType(row);
    ShowFields();
}

void CSmlAddDataDlg::OnTypeTyped()
{
    TakeTypedTexts();
    m_fields.TypeTyped(CoreText(m_type->lineEdit()->text()));
    ShowFields();
}

void CSmlAddDataDlg::OnAdd()
{
    TakeTypedTexts();
    const std::string refusal = m_fields.AddValue();
    ShowFields();
    ShowRefusal(refusal);
}

void CSmlAddDataDlg::OnReplace()
{
    TakeTypedTexts();
    const std::string refusal = m_fields.ReplaceValue();
    ShowFields();
    ShowRefusal(refusal);
}

void CSmlAddDataDlg::OnDelete()
{
    TakeTypedTexts();
    m_fields.DeleteValue();
    ShowFields();
}

void CSmlAddDataDlg::OnValueChosen(int row)
{
    TakeTypedTexts();
    m_fields.ChooseValue(row);
    ShowFields();
}

void CSmlAddDataDlg::OnClickedOk()
{
    TakeTypedTexts();
    const std::string refusal = m_fields.Ok();
    ShowFields();
    if (refusal.empty())
        accept();
    else
        ShowRefusal(refusal);
}

void CSmlAddDataDlg::ShowRefusal(const std::string& refusal)
{
    if (refusal.empty())
        return;
    MorvaneMessageBox(this, refusal);
    m_value->setFocus();
    m_value->selectAll();
}
