#pragma once
#include "controls/TCF_Global_Form7.h"

class DataGrid;
class FutureSchedules;

// "Telemarketing Agendamentos Futuros": the schedules still to be called.
class TF_TelemarketingAgendamentos : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_TelemarketingAgendamentos(QWidget *parent = nullptr);

    FutureSchedules *agendamentos() const { return m_list; }
    DataGrid *grid() const { return m_grid; }
    // Shows the trade name or the company name, as the desk's search does.
    void mostraNomeFantasia(bool fantasia);

    void done(int result) override;

private:
    FutureSchedules *m_list;
    DataGrid *m_grid;
    int m_colFantasia = -1;
    int m_colRazao = -1;
};
