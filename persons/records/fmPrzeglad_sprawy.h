#pragma once
// "Lista spraw/roszczeń dla działki": the claims (Typ 1) or administrative
// proceedings (Typ 2) linked to one object; insert and edit open "Sprawa".

#include "persons/ListaLinkow.h"

class TfmPrzeglad_sprawy : public ListaLinkow {
    Q_OBJECT
public:
    explicit TfmPrzeglad_sprawy(QWidget *parent = nullptr);

    int Typ = 1;

protected:
    void UstawParametry() override;
    int EdytujRekord(int kod) override;
};
