#include "persons/ModulOsob.h"

#include "app/EdytorDokumentu.h"
#include "app/FormularzeOsob.h"
#include "app/GlobalProcedures.h"
#include "persons/fmED_MALZ.h"
#include "persons/fmED_OSOBAF.h"
#include "persons/fmED_OSOBAP.h"
#include "persons/fmED_dokument.h"
#include "persons/fmSklad_grupy.h"

void ZarejestrujModulOsob()
{
    ZarejestrujEdytorDokumentu([](QWidget *wlasciciel) { return new TfmED_dokument(wlasciciel); });
    edytoryOsob().osobaFizyczna = [](int kod) { EdytujOsobeFizyczna(kod); };
    formularzePodgladu().malzenstwo
        = [](int kod, QWidget *wlasciciel) { PokazMalzenstwoWidok(kod, wlasciciel); };
    formularzeOsob().osobaFizyczna = EdytujOsobeFizyczna;
    formularzeOsob().malzenstwo = EdytujMalzenstwo;
    formularzeOsob().osobaPrawna = EdytujOsobePrawna;
    formularzePodgladu().skladGrupy = [](int kod) { PokazSkladGrupyWidok(kod); };
}
