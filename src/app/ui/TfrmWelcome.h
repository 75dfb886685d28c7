#pragma once

#include <QDialog>

class TfrmMain;

// The about window: program name, version and the supplier's details from login.ini.
class TfrmWelcome : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWelcome(QWidget* parent = nullptr);
};
