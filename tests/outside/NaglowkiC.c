/* The headers that the program shares with its libraries, compiled as C (the
 * build fails when one of them is C++ only), and the layout that a library
 * written in C sees, for the test to compare with C++'s. */
#include "tests/outside/UkladNaglowkow.h"

const size_t rv_uklad_c[] = {RV_UKLAD_NAGLOWKOW};

const size_t rv_uklad_c_liczba = sizeof rv_uklad_c / sizeof rv_uklad_c[0];
