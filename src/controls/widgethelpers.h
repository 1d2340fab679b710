#pragma once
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
// Gives a window that opens maximised its screen's free area, as a display
// without a window manager does not.
void fillScreen(QWidget *window);
enum class FilterState { Save, Load };
// Saves or loads the states of the check boxes in the filter-state file
// "FiltrosTelemarketing.ini". Never raises.
bool GravaCarregaFiltros(FilterState mode, QWidget *screen, const QList<QCheckBox *> &boxes);
