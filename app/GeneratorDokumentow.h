#pragma once
// The fee-document generator is built by the fees part, which the parcel
// editor cannot link: the fees module sets the routine here at start-up.
#include <QString>

#include <functional>

// Shows the generator for the parcels of the condition (a text over M_DZIALKA
// d) under the register change kodZmiany (0 outside a change).
using GeneratorDokumentow = std::function<void(const QString &warunek, int kodZmiany)>;

void UstawGeneratorDokumentow(GeneratorDokumentow generator);
// True once a generator is set; the editor's button stays disabled until then.
bool JestGeneratorDokumentow();
void PokazGeneratorDokumentowDzialek(const QString &warunek, int kodZmiany);
