#pragma once
// Registers the component types of shop/ by name, so templates and the start scene can use them.
void RegisterShopComponents();
