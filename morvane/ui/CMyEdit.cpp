#include "morvane/ui/CMyEdit.h"

#include <algorithm>
#include <cstdint>

#include <QPalette>

#include "morvane/app/EditNumberText.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/FramePainter.h"

CMyEdit::CMyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setTextMargins(2, 1, 2, 1);
    // Without the style's frame a disabled edit would look enabled: it takes
    // the dialog's grey instead of the white of an edit.
    QPalette colours = palette();
    colours.setColor(QPalette::Disabled, QPalette::Base,
                     colours.color(QPalette::Disabled, QPalette::Window));
    setPalette(colours);
}

void CMyEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    PaintBlackFrame(this);
}

void CMyEdit::SetInt(int value)
{
    setText(DisplayText(IntToEditText(value)));
}

void CMyEdit::SetLong(long value)
{
    // The program's long numbers are 32 bits, whatever the compiler's long is.
    const long clamped = std::clamp<long>(value, INT32_MIN, INT32_MAX);
    setText(DisplayText(LongToEditText(static_cast<int32_t>(clamped))));
}

void CMyEdit::SetDouble(double value)
{
    setText(DisplayText(DoubleToEditText(value)));
}

void CMyEdit::GetInt(int* out) const
{
    *out = EditTextToInt(CoreText(text()));
}

void CMyEdit::GetLong(long* out) const
{
    *out = EditTextToLong(CoreText(text()));
}

void CMyEdit::GetDouble(double* out) const
{
    *out = EditTextToDouble(CoreText(text()));
}
