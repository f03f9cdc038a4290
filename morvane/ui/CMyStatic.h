#pragma once

#include <QLabel>

// A dialog label framed by one black pixel instead of the style's frame.
// Window thread only.
class CMyStatic : public QLabel
{
    Q_OBJECT

public:
    explicit CMyStatic(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
