/* The parameter table through which the program calls the outside libraries
 * (ProcOperator of the operator library, ProcWersjeV of the version library).
 *
 * A table is an array of name/value pairs ended by a pair whose Nazwa is a null
 * pointer; the library receives the address of the first pair. Texts are
 * zero-terminated Windows-1250 and belong to the caller. Result slots follow a
 * pair "Tablica_Wynikow" whose value is their count in decimal: each slot
 * points to zero-filled buffers of DLUGOSC_NAZWY_SLOTU + 1 bytes (name) and of
 * "Tablica_Dlugosc_Pola" + 1 bytes (value) that the library fills.
 *
 * Plain C, so that a library written in any language can include it. Field
 * order is fixed; pointers have the platform's natural size. */
#ifndef ROLVANA_PARAPARAMETRU_H
#define ROLVANA_PARAPARAMETRU_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TParaParametru {
    char *Nazwa;   /* null ends the table */
    char *Wartosc;
} TParaParametru;

/* The one entry point of both libraries: the status word or result code. */
typedef int32_t (*TProcParametrow)(TParaParametru *pierwszy);

/* Longest name of a result pair, without the terminating zero. */
#define DLUGOSC_NAZWY_SLOTU 32

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#define RV_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define RV_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

RV_STATIC_ASSERT(sizeof(TParaParametru) == 2 * sizeof(void *), "TParaParametru: two pointers");
RV_STATIC_ASSERT(offsetof(TParaParametru, Nazwa) == 0, "TParaParametru: Nazwa first");
RV_STATIC_ASSERT(offsetof(TParaParametru, Wartosc) == sizeof(void *),
                 "TParaParametru: Wartosc right behind Nazwa");

#undef RV_STATIC_ASSERT

#endif
