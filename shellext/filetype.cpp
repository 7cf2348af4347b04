#include "shellext/filetype.h"

#include "shellext/previewverb.h"

namespace shellext {

namespace {

constexpr char kFileTypeValue[] = "FileType";  // of the records' key
constexpr char kExtension[] = ".nef";
// Must spell the same path as the nested keys at the end of FileTypeScript, because Shared names
// that place to the registrar by this string.
constexpr char kSystemAssociations[] = "SystemFileAssociations\\.nef";

ScriptKey Key(const std::string& name, const std::string* defaultValue = nullptr) {
    ScriptKey key;
    key.name = name;
    if (defaultValue) {
        key.hasDefault = true;
        key.defaultValue = *defaultValue;
    }
    return key;
}

// A verb key with its command; ForceRemove, so that a verb of the same name
// that was there before is kept whole and put back whole.
ScriptKey Verb(const std::string& name, const std::string& caption, const std::string& command) {
    ScriptKey verb = Key(name, &caption);
    verb.forceRemove = true;
    verb.subkeys.push_back(Key("command", &command));
    return verb;
}

// The own identifier is left out of the places: that key is wholly the product's, while .nef, its
// system association and another program's identifier can also hold what others wrote.
SharedKeys Shared(const RegistryPlace& records, const std::string& progId, const FileType& type) {
    SharedKeys shared{{{ScriptRootKey::ClassesRoot, kExtension}, {ScriptRootKey::ClassesRoot, kSystemAssociations}},
                      records};
    if (progId != type.ownProgId) shared.places.push_back({ScriptRootKey::ClassesRoot, progId});
    return shared;
}

// Without a record the choice is made afresh. If .nef's default still names the own identifier
// from an earlier registration, ChooseProgId answers that same identifier again.
std::string RemovalProgId(Registry& registry, const FileType& type, const RegistryPlace& records) {
    if (auto recorded = RecordedString(registry, records, kFileTypeValue)) return *recorded;
    return ChooseProgId(registry.queryValue(ScriptRootKey::ClassesRoot, kExtension, ""), type.ownProgId);
}

}  // namespace

std::string ChooseProgId(const std::optional<RegData>& nefDefault, const std::string& ownProgId) {
    const std::optional<std::string> text = nefDefault ? StringOf(*nefDefault) : std::nullopt;
    // A name with a backslash would be a path, not a key of its own.
    if (!text || text->empty() || text->find('\\') != std::string::npos) return ownProgId;
    return *text;
}

Script FileTypeScript(const FileType& type, const std::string& progId) {
    const std::string command = PreviewCommand(type.modulePath);
    const std::string preview = kPreviewVerb;
    ScriptRoot root;
    root.name = "HKCR";
    root.key = ScriptRootKey::ClassesRoot;

    // The product's own file type exists either way: "Open with" and the
    // Default apps settings name it, also where another program owns .nef.
    ScriptKey own = Key(type.ownProgId, &type.typeName);
    own.forceRemove = true;
    const std::string icon = ViewerIcon(type.modulePath);
    own.subkeys.push_back(Key("DefaultIcon", &icon));
    ScriptKey ownShell = Key("shell");
    ownShell.subkeys.push_back(Verb(preview, preview, command));
    ownShell.subkeys.push_back(Verb("open", "Open", command));
    own.subkeys.push_back(ownShell);

    if (progId == type.ownProgId) {
        ScriptKey extension = Key(kExtension, &type.ownProgId);
        extension.noRemove = true;
        root.keys.push_back(extension);
        root.keys.push_back(own);
    } else {
        // Another program's file type: only the verb is ours, and .nef keeps its default.
        ScriptKey other = Key(progId);
        ScriptKey shell = Key("shell");
        shell.subkeys.push_back(Verb(preview, preview, command));
        other.subkeys.push_back(shell);
        root.keys.push_back(other);
        root.keys.push_back(own);
    }

    // Every shell also reads verbs here, whoever owns .nef.
    ScriptKey associations = Key("SystemFileAssociations");
    ScriptKey extension = Key(kExtension);
    ScriptKey shell = Key("shell");
    shell.subkeys.push_back(Verb(preview, preview, command));
    extension.subkeys.push_back(shell);
    associations.subkeys.push_back(extension);
    root.keys.push_back(associations);

    Script script;
    script.roots.push_back(root);
    return script;
}

long RegisterFileType(Registry& registry, const FileType& type, const RegistryPlace& records) {
    std::string progId;
    if (auto recorded = RecordedString(registry, records, kFileTypeValue)) {
        progId = *recorded;  // registering again: the first choice holds
    } else {
        progId = ChooseProgId(registry.queryValue(ScriptRootKey::ClassesRoot, kExtension, ""), type.ownProgId);
        const long status = RecordString(registry, records, kFileTypeValue, progId);
        if (status != reg::kOk) return status;
    }
    return RunScript(registry, FileTypeScript(type, progId), Shared(records, progId, type), ScriptAction::Register);
}

long UnregisterFileType(Registry& registry, const FileType& type, const RegistryPlace& records) {
    const std::string progId = RemovalProgId(registry, type, records);
    return RunScript(registry, FileTypeScript(type, progId), Shared(records, progId, type), ScriptAction::Unregister);
}

}  // namespace shellext
