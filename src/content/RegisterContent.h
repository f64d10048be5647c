#pragma once
// Registers the component types of content/ by name, so templates and the start scene can use them.
void RegisterContentComponents();
