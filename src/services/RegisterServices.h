#pragma once
// Registers the component types of services/ by name, so templates and the start scene can use them.
void RegisterServicesComponents();
