#pragma once
// Registers every component type by name (the engine's and each game folder's), so
// templates and --set can name them.
void RegisterAllComponents();
