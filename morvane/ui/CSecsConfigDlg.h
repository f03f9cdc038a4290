#pragma once

#include <QDialog>
#include <array>

#include "morvane/app/CSecsConfigFields.h"
#include "morvane/app/SECS_CONFIG_DATA.h"

class CMyEdit;
class QRadioButton;

// The settings dialog: the communication settings. It shows the settings it
// was given and, on OK, reads every field back; a value the engine would not
// carry as shown is refused with a message box and the dialog stays open.
// Window thread only.
class CSecsConfigDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSecsConfigDlg(QWidget* parent = nullptr);

    // Keeps the settings and shows them in the fields.
    void SetSettings(SECS_CONFIG_DATA config);
    SECS_CONFIG_DATA GetSettings() const;

    void OnClickedOk();

private:
    void ShowFields();

    CSecsConfigFields m_fields;
    QRadioButton* m_active;
    QRadioButton* m_passive;
    CMyEdit* m_address;
    CMyEdit* m_port;
    std::array<CMyEdit*, 8> m_timers{};
    CMyEdit* m_deviceId;
};
