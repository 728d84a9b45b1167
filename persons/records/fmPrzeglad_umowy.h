#pragma once
// The contracts linked to one object ("Umowy dla działki: ..."); insert and
// edit open "UMOWY".

#include "persons/ListaLinkow.h"

class TfmPrzeglad_umowy : public ListaLinkow {
    Q_OBJECT
public:
    explicit TfmPrzeglad_umowy(QWidget *parent = nullptr);

protected:
    int EdytujRekord(int kod) override;
};
