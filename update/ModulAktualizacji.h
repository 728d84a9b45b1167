#pragma once
// Hooks the land-register update into the program: the main menu's actions
// it serves.

void ZarejestrujModulAktualizacji();
