#include "parcels/ModulDzialek.h"

void ZarejestrujModulDzialek()
{
}
