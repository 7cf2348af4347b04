/*
 * Puts the viewer into the platform's "Open with" list and default-app settings by describing the
 * keys as one script and handing it to RunScript, which writes or removes them. Registering and
 * removing build the same script from the same inputs, so removal visits the keys registration
 * made. The one part that varies is the KindMap value: registration decides it once, stores the
 * answer beside the records, and removal reads that answer back. The records must therefore still
 * exist when removal runs.
 */
#include "shellext/openwith.h"

#include "shellext/previewverb.h"

namespace shellext {

namespace {

// Stored as text directly on the records' key, next to the record subkeys and not as one of them.
constexpr char kKindValue[] = "KindMap";  // of the records' key: "written" when registration gave .nef its kind
constexpr char kKindWritten[] = "written";
constexpr char kKindLeft[] = "system";
constexpr char kApplication[] = "Applications\\Glimpser.exe";
constexpr char kRegisteredApplications[] = "SOFTWARE\\RegisteredApplications";

ScriptValue StringValue(const std::string& name, const std::string& data) {
    ScriptValue value;
    value.name = name;
    value.data = data;
    return value;
}

// The key at a path below `parent`, each level created when missing. With
// levelsStay the levels above the last are never removed (the system's and
// the maker's keys); otherwise removal takes each level that registration
// made and that is empty again.
ScriptKey& Path(ScriptKey& parent, const std::string& path, bool levelsStay) {
    // Each level is appended as a new entry, even if the parent already has one of that name, so
    // machine ends up with several SOFTWARE entries that are run one after another. Appending may
    // move earlier entries: finish with a returned reference before adding another key to the same
    // parent.
    ScriptKey* at = &parent;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('\\', start);
        ScriptKey next;
        next.name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // For "SOFTWARE\RegisteredApplications" with levelsStay, SOFTWARE is marked noRemove and
        // RegisteredApplications is not; whether that last key goes is decided by its record.
        next.noRemove = levelsStay && slash != std::string::npos;
        at->subkeys.push_back(next);
        at = &at->subkeys.back();
        if (slash == std::string::npos) return *at;
        start = slash + 1;
    }
}

// The places where other programs may have keys too, so their earlier state is recorded before
// writing. The Capabilities key is not among them: it lies under the product's own key and is
// removed without a record.
SharedKeys Shared(const RegistryPlace& records) {
    return SharedKeys{{{ScriptRootKey::ClassesRoot, ".nef"},
                       {ScriptRootKey::ClassesRoot, kApplication},
                       {ScriptRootKey::LocalMachine, kRegisteredApplications},
                       {ScriptRootKey::LocalMachine, kKindMapPath}},
                      records};
}

// The last but one part of the path: "SOFTWARE\A\B\R" gives "B". A path without a backslash is
// returned whole, since npos + 1 wraps to 0.
std::string ProductName(const RegistryPlace& records) {
    const std::string product = records.path.substr(0, records.path.find_last_of('\\'));
    return product.substr(product.find_last_of('\\') + 1);
}

}  // namespace

// Replaces the last part of the path: "SOFTWARE\A\B\R" gives "SOFTWARE\A\B\Capabilities".
std::string CapabilitiesPath(const RegistryPlace& records) {
    return records.path.substr(0, records.path.find_last_of('\\')) + "\\Capabilities";
}

// Touches no registry itself. kindMap must be the recorded answer on removal too, or the script
// would take away a mapping that registration did not write.
Script OpenWithScript(const FileType& type, const RegistryPlace& records, bool kindMap) {
    const std::string command = PreviewCommand(type.modulePath);
    // The roots hold one unnamed key each, whose subkeys are the script's keys.
    ScriptKey classes, machine;

    ScriptKey& progIds = Path(classes, ".nef\\OpenWithProgids", false);
    ScriptValue progId;
    progId.name = type.ownProgId;
    progId.type = ScriptValueType::None;
    progIds.values.push_back(progId);

    ScriptKey application;
    application.name = "Glimpser.exe";
    // Registration deletes this key whole before writing it, so no stale verb or type survives; a
    // tree found there the first time is saved in a record.
    application.forceRemove = true;
    application.values.push_back(StringValue("FriendlyAppName", kViewerName));
    ScriptKey& types = Path(application, "SupportedTypes", false);
    types.values.push_back(StringValue(".nef", ""));
    ScriptKey& open = Path(application, "shell\\open\\command", false);
    open.hasDefault = true;
    open.defaultValue = command;
    ScriptKey applications;
    applications.name = "Applications";
    applications.subkeys.push_back(application);
    classes.subkeys.push_back(applications);

    const std::string capabilitiesPath = CapabilitiesPath(records);
    ScriptKey& registered = Path(machine, kRegisteredApplications, true);
    registered.values.push_back(StringValue(ProductName(records), capabilitiesPath));

    ScriptKey& capabilities = Path(machine, capabilitiesPath, true);
    capabilities.forceRemove = true;
    capabilities.values.push_back(StringValue("ApplicationName", kViewerName));
    capabilities.values.push_back(StringValue("ApplicationDescription", kViewerDescription));
    Path(capabilities, "FileAssociations", false).values.push_back(StringValue(".nef", type.ownProgId));

    if (kindMap) Path(machine, kKindMapPath, true).values.push_back(StringValue(".nef", "picture"));

    Script script;
    script.roots.push_back(ScriptRoot{"HKCR", ScriptRootKey::ClassesRoot, classes.subkeys});
    script.roots.push_back(ScriptRoot{"HKLM", ScriptRootKey::LocalMachine, machine.subkeys});
    return script;
}

// The answer is recorded before the script runs, because afterwards a mapping written here looks
// the same as one of the system's. If recording fails, none of the script's keys has been written
// yet.
long RegisterOpenWith(Registry& registry, const FileType& type, const RegistryPlace& records) {
    std::optional<std::string> recorded = RecordedString(registry, records, kKindValue);
    if (!recorded) {
        // Registering again keeps the first answer: the mapping it finds then may be its own.
        const bool systemHasOne = registry.queryValue(ScriptRootKey::LocalMachine, kKindMapPath, ".nef").has_value();
        recorded = systemHasOne ? kKindLeft : kKindWritten;
        const long status = RecordString(registry, records, kKindValue, *recorded);
        if (status != reg::kOk) return status;
    }
    return RunScript(registry, OpenWithScript(type, records, *recorded == kKindWritten), Shared(records),
                     ScriptAction::Register);
}

long UnregisterOpenWith(Registry& registry, const FileType& type, const RegistryPlace& records) {
    // Without a record registration never gave .nef its kind.
    const std::optional<std::string> recorded = RecordedString(registry, records, kKindValue);
    return RunScript(registry, OpenWithScript(type, records, recorded && *recorded == kKindWritten), Shared(records),
                     ScriptAction::Unregister);
}

}  // namespace shellext
