/*
 * Places dialog controls by dialog-unit coordinates, converted through DialogUnits built from the
 * dialog's font. Each placed control that takes Tab focus is chained after the previous one, so
 * the order of calls is the tab order.
 */
#include "morvane/ui/DialogLayout.h"

#include <QDialog>
#include <QPushButton>

#include "morvane/ui/CMyEdit.h"
#include "morvane/ui/CMyStatic.h"

DialogLayout::DialogLayout(QDialog* dialog, int width, int height)
    : m_dialog(dialog)
    , m_units(dialog->font())
{
    // The dialog gets a fixed size and cannot be resized.
    dialog->setFixedSize(m_units.Size(width, height));
}

void DialogLayout::Place(QWidget* control, const char* name, int x, int y, int w, int h)
{
    control->setObjectName(QString::fromUtf8(name));
    control->setGeometry(m_units.Rect(x, y, w, h));
    // Controls without Tab focus, such as labels, are skipped and leave the chain unbroken.
    if (control->focusPolicy() & Qt::TabFocus) {
        if (m_lastInTabOrder)
            QWidget::setTabOrder(m_lastInTabOrder, control);
        m_lastInTabOrder = control;
    }
}

QPushButton* DialogLayout::Button(const char* name, const char* text, int x, int y, int w, int h,
                                  bool isDefault)
{
    auto* button = new QPushButton(QString::fromUtf8(text), m_dialog);
    // Only a button passed true becomes the default one.
    button->setDefault(isDefault);
    Place(button, name, x, y, w, h);
    return button;
}

CMyEdit* DialogLayout::Edit(const char* name, int x, int y, int w, int h)
{
    auto* edit = new CMyEdit(m_dialog);
    Place(edit, name, x, y, w, h);
    return edit;
}

CMyStatic* DialogLayout::Label(const char* name, const char* text, int x, int y, int w, int h)
{
    auto* label = new CMyStatic(QString::fromUtf8(text), m_dialog);
    // Label texts are centred both ways inside their box.
    label->setAlignment(Qt::AlignCenter);
    Place(label, name, x, y, w, h);
    return label;
}
