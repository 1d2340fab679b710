#pragma once
#include <QMainWindow>

// The telemarketing desk.
class TF_Telemarketing : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_Telemarketing(QWidget *parent = nullptr);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// Module-wide reference to the desk.
extern TF_Telemarketing *F_Telemarketing;
