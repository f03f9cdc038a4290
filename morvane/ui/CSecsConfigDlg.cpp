/*
 * Builds the communication settings dialog at fixed dialog-unit positions and moves values between
 * its widgets and a CSecsConfigFields held in m_fields. SetSettings loads the fields and
 * ShowFields copies them into the widgets. OnClickedOk copies every widget back into the fields,
 * asks them for a refusal, and closes with accept only when that refusal is empty. GetSettings
 * reads the fields, so its result holds the user's values only after an accepted OK.
 */
#include "morvane/ui/CSecsConfigDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "morvane/ui/CMyEdit.h"
#include "morvane/ui/DialogLayout.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/MessageBoxes.h"

namespace {

// Object names of the eight timer edits, index i for timer i + 1; each label's name is its edit's
// name plus "Label", e.g. "t3Label".
const char* const kTimerEdits[8] = {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"};
const char* const kTimerLabels[8] = {"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8"};

}  // namespace

CSecsConfigDlg::CSecsConfigDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    // The dialog becomes 316 x 182 dialog units, and each control placed through the layout joins
    // the tab chain in call order, so reordering these lines changes the Tab sequence.
    DialogLayout layout(this, 316, 182);

    // The frame goes first so that the radio buttons made next lie above it.
    auto* mode = new QGroupBox(QString::fromUtf8("方式"), this);
    // Placed through Units() rather than Place, the frame gets no object name and no place in the
    // tab chain.
    mode->setGeometry(layout.Units().Rect(20, 55, 100, 35));
    m_active = new QRadioButton(QStringLiteral("Active"), this);
    layout.Place(m_active, "active", 30, 70, 40, 10);
    m_passive = new QRadioButton(QStringLiteral("Passive"), this);
    layout.Place(m_passive, "passive", 75, 70, 44, 10);
    // The group makes the two buttons exclusive.
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_active, 0);
    modes->addButton(m_passive, 1);

    // The last argument makes OK the dialog's default button.
    QPushButton* ok = layout.Button("ok", "确定", 170, 160, 50, 14, true);
    QPushButton* cancel = layout.Button("cancel", "取消", 260, 160, 50, 14);
    m_address = layout.Edit("address", 60, 20, 70, 16);
    layout.Label("addressLabel", "IP", 20, 20, 41, 16);
    m_port = layout.Edit("port", 60, 35, 70, 16);
    layout.Label("portLabel", "Port", 20, 35, 41, 16);
    for (int i = 0; i < 8; ++i) {
        // Rows step 15 units from y 20, so timer 8 sits at 20 + 15 * 7 = 125.
        const int y = 20 + 15 * i;
        m_timers[static_cast<size_t>(i)] = layout.Edit(kTimerEdits[i], 225, y, 70, 16);
        layout.Label((std::string(kTimerEdits[i]) + "Label").c_str(), kTimerLabels[i], 185, y,
                     41, 16);
    }
    auto* note = new QLabel(QString::fromUtf8("需要关闭通讯，再启用通讯。参数才能生效"), this);
    note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout.Place(note, "note", 20, 5, 279, 8);
    m_deviceId = layout.Edit("deviceId", 60, 110, 70, 16);
    layout.Label("deviceIdLabel", "Device ID", 20, 110, 41, 16);

    // OK runs the checks before closing; Cancel rejects without touching m_fields.
    connect(ok, &QPushButton::clicked, this, &CSecsConfigDlg::OnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Until SetSettings runs, the widgets show whatever a default-built m_fields holds.
    ShowFields();
}

void CSecsConfigDlg::SetSettings(SECS_CONFIG_DATA config)
{
    m_fields.SetSettings(config);
    ShowFields();
}

void CSecsConfigDlg::ShowFields()
{
    m_address->setText(DisplayText(m_fields.address));
    m_port->setText(DisplayText(m_fields.port));
    m_deviceId->setText(DisplayText(m_fields.deviceId));
    for (size_t i = 0; i < m_timers.size(); ++i)
        m_timers[i]->setText(DisplayText(m_fields.timers[i]));
    (m_fields.mode == CSecsConfigFields::kModePassive ? m_passive : m_active)->setChecked(true);
}

void CSecsConfigDlg::OnClickedOk()
{
    m_fields.address = CoreText(m_address->text());
    m_fields.port = CoreText(m_port->text());
    m_fields.deviceId = CoreText(m_deviceId->text());
    for (size_t i = 0; i < m_timers.size(); ++i)
        m_fields.timers[i] = CoreText(m_timers[i]->text());
    m_fields.mode =
        m_passive->isChecked() ? CSecsConfigFields::kModePassive : CSecsConfigFields::kModeActive;
    // An empty string means every field was accepted; anything else is the text shown to the user
    // while the dialog stays open.
    const std::string refusal = m_fields.Ok();
    if (refusal.empty())
        accept();
    else
        MorvaneMessageBox(this, refusal);
}

SECS_CONFIG_DATA CSecsConfigDlg::GetSettings() const
{
    return m_fields.GetSettings();
}
