#include "module/module.h"

// Test programs of windows run on the module's composition, as the library does.
void composeModuleForTests()
{
    Module::compose();
}
