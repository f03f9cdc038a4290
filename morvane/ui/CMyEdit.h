#pragma once

#include <QLineEdit>

// A dialog edit framed by one black pixel instead of the style's frame; it
// also writes numbers into its text and reads them back, the same in every
// locale. Window thread only.
class CMyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CMyEdit(QWidget* parent = nullptr);

    void SetInt(int value);
    void SetLong(long value);
    void SetDouble(double value);
    void GetInt(int* out) const;
    void GetLong(long* out) const;
    void GetDouble(double* out) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
