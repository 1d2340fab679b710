#pragma once
#include <QChar>
#include <QList>
#include <QString>

class QCheckBox;
class QObject;
class QWidget;

// Controls.
void HabilitaControles(QWidget *container, bool enable);
void MarcaSemEvento(bool checked, QObject *component);

// Folder of the filter-state file, private to the user, with its trailing separator.
QString PastaTemporaria();
// Saves (mode 'E'/'e') or loads (any other mode) the states of the check boxes in the
// filter-state file "FiltrosTelemarketing.ini". Never raises.
bool GravaCarregaFiltros(QChar mode, QWidget *screen, const QList<QCheckBox *> &boxes);
