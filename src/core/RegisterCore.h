#pragma once
// Registers the component types of core/ by name, so templates and the start scene can use them.
void RegisterCoreComponents();
