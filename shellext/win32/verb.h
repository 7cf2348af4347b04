// Writing and removing the "Preview" verb on .nef files; its command text
// is shellext/previewverb.h's.
#pragma once

#include "win32/handles.h"

namespace pixmoor {

// HKEY_CLASSES_ROOT\.nef, or the file type its default value names when
// another application owns .nef. Both are created when missing.
bool OpenFileTypeKey(win32::RegKey& key);

// Failures are silent: a missing verb never fails registration.
void RegisterPreviewVerb();
void UnregisterPreviewVerb();

}  // namespace pixmoor
