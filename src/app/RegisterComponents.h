#pragma once
// Registers every component type by name (the platform's, the game's and the demo's), so
// templates and --set can name them.
void RegisterAllComponents();
