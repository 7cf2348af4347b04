// The "Preview" verb on .nef files, which starts the viewer Glimpser from
// the DLL's own folder.
#pragma once
#include <string>

#include "win32/handles.h"

namespace pixmoor {

// HKEY_CLASSES_ROOT\.nef, or the file type its default value names when
// another application owns .nef. Both are created when missing.
bool OpenFileTypeKey(win32::RegKey& key);

// "<folder>\Glimpser.exe" "%1" for a module at modulePath; the folder is
// everything before the last backslash or slash.
std::string PreviewCommand(const std::string& modulePath);

// Failures are silent: a missing verb never fails registration.
void RegisterPreviewVerb();
void UnregisterPreviewVerb();

}  // namespace pixmoor
