// Exits with 0 when the program's developer-mode check sees a debugger, with
// 1 when it does not.
#include "app/fmLogin.h"

int main() { return CzyDebuggerPodlaczony() ? 0 : 1; }
