#pragma once
// Registers every game component type by name, so templates and the start scene can use them.
void RegisterGameComponents();
