#pragma once
// Registers the component types of combat/ by name, so templates and the start scene can use them.
void RegisterCombatComponents();
