#pragma once

#include <QString>

#include "morvane/ui/DialogUnits.h"

class QDialog;
class QPushButton;
class QWidget;
class CMyEdit;
class CMyStatic;

// Places the controls of a dialog laid out in dialog units. Controls are
// made in the order given, which is also their tab order.
class DialogLayout
{
public:
    // Sizes the dialog to width x height units of its font.
    DialogLayout(QDialog* dialog, int width, int height);

    const DialogUnits& Units() const { return m_units; }

    QPushButton* Button(const char* name, const char* text, int x, int y, int w, int h,
                        bool isDefault = false);
    CMyEdit* Edit(const char* name, int x, int y, int w, int h);
    // A framed label, its text centred both ways.
    CMyStatic* Label(const char* name, const char* text, int x, int y, int w, int h);
    // Places any other control made by the caller.
    void Place(QWidget* control, const char* name, int x, int y, int w, int h);

private:
    QDialog* m_dialog;
    DialogUnits m_units;
    QWidget* m_lastInTabOrder = nullptr;
};
