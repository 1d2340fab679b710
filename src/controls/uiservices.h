#pragma once

// Makes the user interface answer what the layers below ask of the operator:
// messages through the dialogs service, refused order writes through the
// reconcile dialog; and speak Portuguese (see installQtTranslations). Run by the
// module's load step and by test programs.
void installUserInterfaceServices();

// Loads Qt's own pt_BR translations (standard buttons, context menus, date
// editors) and makes pt_BR the default locale, unless the host already runs in
// Portuguese. Needs the application object; safe to repeat.
void installQtTranslations();
