#pragma once
// The ProcOperator protocol: the parameter table of the main program read,
// the function it names run through the login chain in quiet mode, and the
// result pairs and the messages written back into its result slots.

#include "app/ParaParametru.h"

#include <cstdint>

// Status bits of the protocol itself (the chain's are in DaneOperatora.h):
// the table named no function, or one the library does not know, or its
// result slots could not be read.
constexpr uint32_t stBrakFunkcji = 0x8000;
// The call failed in a way the chain does not anticipate.
constexpr uint32_t stBladWewnetrzny = 0x800;

// Never raises; every way out gives a status word, and Komunikat says why
// when a slot is left for it.
int32_t ProcOperatorWykonaj(TParaParametru *tablica);
