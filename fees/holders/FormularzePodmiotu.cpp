/*
 * Holds the one registry of holder-list forms, a function-local static made on the first call.
 */
#include "fees/holders/FormularzePodmiotu.h"

namespace fees {

FormularzePodmiotu &formularzePodmiotu()
{
    static FormularzePodmiotu formularze;
    return formularze;
}

} // namespace fees
