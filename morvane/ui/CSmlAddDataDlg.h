#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvane/app/CItemValueFields.h"
#include "morvane/ui/ListRowSizes.h"

class CMyEdit;
class QComboBox;
class QListWidget;
class QPushButton;

// The item value dialog, "添加数据": one data item that is not a list, as
// item list text: a type, and either one ASCII text (A mode) or a list of
// values (value mode). The widgets only show the dialog's model and forward the user's
// actions to it. Window thread only.
class CSmlAddDataDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSmlAddDataDlg(QWidget* parent = nullptr);
    // The item text to start from; called before the dialog is shown.
    void SetValue(std::string itemText);
    // The item text made by OK.
    const std::string& GetValue() const;

    // Fills the fields from the item text given; runs when the dialog is
    // first shown.
    void OnInitDialog();

    void OnTypeChosen(int row);
    void OnTypeTyped();
    void OnAdd();
    void OnReplace();
    void OnDelete();
    void OnValueChosen(int row);
    void OnClickedOk();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnableControls(bool aMode);
    // What the user typed goes into the fields before a button runs; the
    // fields are shown again after it.
    void TakeTypedTexts();
    void ShowFields();
    // The ASCII text, or the start of one too long to edit, read-only.
    void ShowAsciiText();
    // The value list shows the fields' values; only the rows that differ
    // from the ones shown are replaced.
    void ShowValues();
    // A refused value: the message box, then the value edit to mend it.
    void ShowRefusal(const std::string& refusal);

    CItemValueFields m_fields;
    bool m_initialised = false;
    QComboBox* m_type;
    QListWidget* m_values;
    QPushButton* m_add;
    QPushButton* m_replace;
    QPushButton* m_delete;
    CMyEdit* m_value;
    CMyEdit* m_ascii;
    std::unique_ptr<ListRowSizes> m_rowSizes;
    std::vector<std::string> m_shownValues;  // the values the list's rows show
    std::optional<std::string> m_shownAscii;  // the ASCII text the edit shows
};
