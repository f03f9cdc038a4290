#pragma once

#include <QDialog>

#include "morvane/app/CNewMessageFields.h"
#include "morvane/library/SML_DATA.h"

class CMyEdit;

// The new-message dialog, "添加": stream, function and name of a new stored
// message. OK keeps the dialog open with a message box while the numbers or
// the name are refused; CNewMessageFields decides, on the texts exactly as
// the edits hold them. Window thread only.
class CAddSxFyDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAddSxFyDlg(QWidget* parent = nullptr);

    // After OK: sxfy and name set, the other fields empty.
    SML_DATA GetResult() const;

    void OnClickedOk();

private:
    CMyEdit* m_stream;
    CMyEdit* m_function;
    CMyEdit* m_name;
    CNewMessageFields m_fields;
};
