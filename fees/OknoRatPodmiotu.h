#pragma once
// The instalment dialog and its fee-year picker as the holder list drives
// them (fees/FormularzePodmiotu.h).

// Installs them for the holder list.
void ZarejestrujOknoRatPodmiotu();
