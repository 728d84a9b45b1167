/*
 * Holds the installed generator in a function-local static. Setting it replaces the old one, and
 * readers get it by reference.
 */
#include "app/GeneratorDokumentow.h"

namespace {
PokazGeneratoraDokumentow &generator()
{
    static PokazGeneratoraDokumentow g;
    return g;
}
} // namespace

void UstawGeneratorDokumentow(PokazGeneratoraDokumentow pokaz) { generator() = std::move(pokaz); }

const PokazGeneratoraDokumentow &GeneratorDokumentow() { return generator(); }
