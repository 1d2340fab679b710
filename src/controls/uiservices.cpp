#include "controls/uiservices.h"
#include "controls/TReconcileErrorForm.h"
#include "controls/dialogs.h"
#include "orders/TDMTelemarketing.h"

void installUserInterfaceServices()
{
    Dialogs::install();
    TDMTelemarketing::setReconcileHandler(TrataErroReconciliacao);
}
