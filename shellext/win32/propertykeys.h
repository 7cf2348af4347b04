// The shell's keys of the photo properties. mingw-w64's propkey.h lacks
// them, so they are defined here, once, from their published format
// identifiers and property identifiers.
#pragma once
#include <windows.h>
#include <propsys.h>

#include "shellext/photoproperties.h"

namespace pixmoor {

struct PhotoPropertyKey {
    shellext::PhotoProperty property;
    PROPERTYKEY key;
    const wchar_t* name;  // the canonical name, as property lists spell it
};

// One entry per property, in the order of shellext::PhotoProperty.
extern const PhotoPropertyKey kPhotoPropertyKeys[shellext::kPhotoPropertyCount];

const PROPERTYKEY& KeyOf(shellext::PhotoProperty property);

}  // namespace pixmoor
