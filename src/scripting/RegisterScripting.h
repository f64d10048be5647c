#pragma once
// Registers the component types of scripting/ by name, so templates and the start scene can use them.
void RegisterScriptingComponents();
