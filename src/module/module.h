#pragma once
#include <QDateTime>

// The module's life as the host drives it (the four exports call these).
namespace Module {

void load();
// Wires the features together: the reconcile dialog of the order data module's
// refused writes, and the attendance window the desk opens.
void compose();
void dbSync(const char *settingsText);
void setEmpresa(double codigo);
void exTelemarketing(bool modal);
void libExit();

// True when the clocks differ by more than 3 hours either way.
bool clocksTooFarApart(const QDateTime &server, const QDateTime &local);

extern const char *const ClockWarning;

} // namespace Module
