// Glimpser in "Open with" and in the Default apps settings, and .nef as a
// picture to Explorer's kind views:
//   HKCR\.nef\OpenWithProgids            the own program identifier (REG_NONE, empty)
//   HKCR\Applications\Glimpser.exe       its name, the types it opens, its open verb
//   HKLM\SOFTWARE\RegisteredApplications the product's value, naming its Capabilities key
//   <product key>\Capabilities           name, description, .nef = the own program identifier
//   KindMap .nef = "picture"             only when the system has no mapping for .nef
// Written and removed by the registrar's rules (registrar.h), so that
// another program's values are kept and what was there comes back. The
// user's choice of a default program (UserChoice) is the user's: nothing
// here writes it.
#pragma once
#include <string>

#include "shellext/filetype.h"
#include "shellext/registrar.h"

namespace shellext {

constexpr char kViewerName[] = "Glimpser";
constexpr char kViewerDescription[] = "Shows the picture that a Nikon NEF raw file embeds.";
constexpr char kKindMapPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\KindMap";

// The Capabilities key: beside the records, under the product's own key.
std::string CapabilitiesPath(const RegistryPlace& records);

Script OpenWithScript(const FileType& type, const RegistryPlace& records, bool kindMap);

// Registering records whether it gave .nef its kind; removal takes away
// only the kind it gave.
long RegisterOpenWith(Registry& registry, const FileType& type, const RegistryPlace& records);
long UnregisterOpenWith(Registry& registry, const FileType& type, const RegistryPlace& records);

}  // namespace shellext
