#pragma once

#include <QDialog>

// The about box: the icon, three lines on the program and its version, and
// "确定". Window thread only.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
