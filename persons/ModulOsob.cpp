#include "persons/ModulOsob.h"

#include "app/GlobalProcedures.h"
#include "persons/fmED_MALZ.h"
#include "persons/fmSklad_grupy.h"

void ZarejestrujModulOsob()
{
    formularzePodgladu().malzenstwo
        = [](int kod, QWidget *wlasciciel) { PokazMalzenstwoWidok(kod, wlasciciel); };
    formularzePodgladu().skladGrupy = [](int kod) { PokazSkladGrupyWidok(kod); };
}
