#pragma once
// Registers the component types of flow/ by name, so templates and the start scene can use them.
void RegisterFlowComponents();
