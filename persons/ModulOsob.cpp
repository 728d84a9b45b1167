#include "persons/ModulOsob.h"

#include "app/EdytorDokumentu.h"
#include "persons/fmED_dokument.h"

void ZarejestrujModulOsob()
{
    ZarejestrujEdytorDokumentu([](QWidget *wlasciciel) { return new TfmED_dokument(wlasciciel); });
}
