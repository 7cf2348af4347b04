// Resource identifiers of Pixmoor.dll.
#pragma once

#define IDR_PIXMOOR 101  // REGISTRY: the registration script
