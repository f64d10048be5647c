#pragma once
// Registers the component types of screens/ by name, so templates and the start scene can use them.
void RegisterScreensComponents();
