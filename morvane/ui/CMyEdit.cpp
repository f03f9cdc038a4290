#include "morvane/ui/CMyEdit.h"

#include <algorithm>
#include <cstdint>

#include "morvane/app/EditNumberText.h"
#include "morvane/ui/DisplayText.h"
#include "morvane/ui/FramePainter.h"

CMyEdit::CMyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setTextMargins(2, 1, 2, 1);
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
    // A long is 32 bits here, as on the platform the program was written for.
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
