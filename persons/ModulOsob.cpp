#include "persons/ModulOsob.h"

void ZarejestrujModulOsob()
{
}
