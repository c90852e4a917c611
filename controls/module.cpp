/*
 * Defines the instance handle shared by class registration and resource loading.
 */
#include "controls/module.h"

HINSTANCE moduleInstance = nullptr;
