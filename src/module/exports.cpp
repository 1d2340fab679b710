// The four entry points the host calls (C linkage; the C calling convention of
// this platform). Errors are not caught here: they reach the host.
#include "module/module.h"

#define TM_EXPORT extern "C" __attribute__((visibility("default")))

TM_EXPORT void DBSyncXE(void * /*unused1*/, void * /*unused2*/, const char *settings)
{
    Module::dbSync(settings);
}

TM_EXPORT void SetEmpresa(double codigo)
{
    Module::setEmpresa(codigo);
}

TM_EXPORT void Ex_F_Telemarketing(void * /*unused*/, bool modal)
{
    Module::exTelemarketing(modal);
}

TM_EXPORT void LibExit()
{
    Module::libExit();
}

// Module load: runs when the library is attached to the process.
__attribute__((constructor)) static void telemarketingModuleLoad()
{
    Module::load();
}
