#pragma once

// Makes the user interface answer what the layers below ask of the operator:
// messages through the dialogs service, refused order writes through the
// reconcile dialog. Run by the module's load step and by test programs.
void installUserInterfaceServices();
