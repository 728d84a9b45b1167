#pragma once
// The fee-document generator as the parcel editor and the menu reach it: the
// fees subsystem installs it, so that callers need not link it.

#include <QString>

#include <functional>

class QWidget;

// warunek: a WHERE fragment over M_DZIALKA d (empty: the clerk uses the
// filter); kodZmiany: the register change whose holders alone count (0:
// every current holder); wlasciciel: the window it shows over. Returns the
// window's modal result.
using PokazGeneratoraDokumentow = std::function<int(const QString &warunek, int kodZmiany, QWidget *wlasciciel)>;

void UstawGeneratorDokumentow(PokazGeneratoraDokumentow pokaz);
// Empty until the fees subsystem is registered.
const PokazGeneratoraDokumentow &GeneratorDokumentow();
