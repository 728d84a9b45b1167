#include "fees/ModulOplat.h"

void ZarejestrujModulOplat()
{
}
