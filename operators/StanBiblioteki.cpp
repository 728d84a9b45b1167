/*
 * Defines the library-wide state with its starting values, and stores the last error cut to 1027
 * characters.
 */
#include "operators/StanBiblioteki.h"

bool TrybCichy = false;
bool Zainicjowano = false;
QString OpisModulu;
QString KatalogModulu;
QString Dostawca;
QString KatalogUserMgrIni;
QString OstatniBlad;

namespace {

constexpr int kDlugoscOstatniegoBledu = 1027;

} // namespace

void UstawOstatniBlad(const QString &text) { OstatniBlad = text.left(kDlugoscOstatniegoBledu); }

