/*
 * Lays out the new-message dialog. On OK the three edits' texts go into m_fields, whose Ok() check
 * either accepts the dialog or names a refusal shown in a message box. GetResult reads the fields
 * afterwards.
 */
#include "morvane/ui/CAddSxFyDlg.h"

#include <QPushButton>

#include "morvane/ui/CMyEdit.h"
#include "morvane/ui/DialogLayout.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/MessageBoxes.h"

CAddSxFyDlg::CAddSxFyDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("添加"));
    DialogLayout layout(this, 304, 138);
    QPushButton* ok = layout.Button("ok", "确定", 135, 95, 50, 25, true);
    QPushButton* cancel = layout.Button("cancel", "取消", 230, 95, 50, 25);
    m_stream = layout.Edit("stream", 70, 20, 70, 16);
    layout.Label("streamLabel", "Stream", 30, 20, 41, 16);
    m_function = layout.Edit("function", 70, 35, 70, 16);
    layout.Label("functionLabel", "Function", 30, 35, 41, 16);
    m_name = layout.Edit("name", 210, 35, 70, 16);
    layout.Label("nameLabel", "Name", 170, 35, 41, 16);
    connect(ok, &QPushButton::clicked, this, &CAddSxFyDlg::OnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_stream->setFocus();
}

SML_DATA CAddSxFyDlg::GetResult() const
{
    // Built from the texts OnClickedOk stored, so it reflects the last OK, not what the edits hold
    // now.
    return m_fields.GetResult();
}

void CAddSxFyDlg::OnClickedOk()
{
    m_fields.streamText = CoreText(m_stream->text());
    m_fields.functionText = CoreText(m_function->text());
    m_fields.name = CoreText(m_name->text());
    // An empty text means the fields are accepted; any other text is the refusal to show.
    const std::string refusal = m_fields.Ok();
    if (refusal.empty())
        accept();
    else
        MorvaneMessageBox(this, refusal);
}
