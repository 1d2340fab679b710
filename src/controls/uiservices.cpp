#include "controls/uiservices.h"
#include "controls/dialogs.h"

void installUserInterfaceServices()
{
    Dialogs::install();
}
