#include "app/GeneratorDokumentow.h"

#include <utility>

namespace {
GeneratorDokumentow &generator()
{
    static GeneratorDokumentow g;
    return g;
}
} // namespace

void UstawGeneratorDokumentow(GeneratorDokumentow g) { generator() = std::move(g); }

bool JestGeneratorDokumentow() { return static_cast<bool>(generator()); }

void PokazGeneratorDokumentowDzialek(const QString &warunek, int kodZmiany)
{
    if (generator())
        generator()(warunek, kodZmiany);
}
