#pragma once
// Hooks this subsystem into the program: the main menu's actions it serves
// and the openers that forms of other subsystems call.

void ZarejestrujModulOplat();
