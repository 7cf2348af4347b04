// The registration script reader: the shape it reads, the texts it expands,
// the scripts it refuses, and the DLL's own script as it ships. Writing to
// the registry is the registrar's, tested under Wine.
#include "shellext/regscript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using shellext::kMaxScriptDepth;
using shellext::ParseResult;
using shellext::ParseScript;
using shellext::ScriptKey;
using shellext::ScriptRootKey;

// A value as text: a string as it is, a DWORD as d:N, bytes as b:HEX.
std::string Shown(const shellext::ScriptValue& value) {
    // The prefix keeps types apart in the flattened text: a DWORD 42 reads "d:42" while the string
    // '42' stays plain "42", so a value stored with the wrong type does not match.
    switch (value.type) {
        case shellext::ScriptValueType::Dword: return "d:" + std::to_string(value.number);
        case shellext::ScriptValueType::Binary: {
            std::string hex = "b:";
            // The bytes are taken as unsigned char because plain char may be signed: 0xFF would
            // then be -1, and shifting it would give a negative index into kDigits. As it is, 0xFF
            // gives 15 and 15, "FF". Empty data leaves just "b:".
            for (unsigned char c : value.data) {
                static const char kDigits[] = "0123456789ABCDEF";
                hex += kDigits[c >> 4];
                hex += kDigits[c & 15];
            }
            return hex;
        }
        case shellext::ScriptValueType::String: break;
    }
    // Strings break out of the switch to here and are returned without a prefix.
    return value.data;
}

// One line per key, parents first: its path, its marker, its default value
// and its "val" values, so a whole tree compares as one list.
void Flatten(const std::string& parent, const ScriptKey& key, std::vector<std::string>& lines) {
    // For a top-level key the parent is the root's name, so "HKCU" and "Software" give
    // "HKCU\Software". Deeper keys receive the path built here.
    const std::string path = parent + "\\" + key.name;
    std::string line = path;
    // The pieces are appended in a fixed order: path, marker, default, then named values. The
    // expected lists in the tests spell their lines in the same order.
    if (key.noRemove) line += " NoRemove";
    if (key.forceRemove) line += " ForceRemove";
    // This goes by hasDefault and not by the text, so a key with an empty default still shows " =
    // " and differs from a key with no default at all.
    if (key.hasDefault) line += " = " + key.defaultValue;
    // Values keep the order they have in the parsed key, so the order of the "val" entries is part
    // of what the tests compare.
    for (const auto& value : key.values) line += " | " + value.name + " = " + Shown(value);
    // The line is stored before the recursion below, which puts a parent ahead of its subkeys; a
    // key's whole subtree then comes before its next sibling.
    lines.push_back(line);
    for (const ScriptKey& sub : key.subkeys) Flatten(path, sub, lines);
}

// Joins the trees of all roots, in script order, into one list. A root gets no line of its own, so
// one without keys leaves no trace here. A refused script has no roots and gives an empty list,
// which is why callers assert ok first.
std::vector<std::string> Flatten(const ParseResult& parsed) {
    std::vector<std::string> lines;
    for (const auto& root : parsed.script.roots) {
        for (const ScriptKey& key : root.keys) Flatten(root.name, key, lines);
    }
    return lines;
}

TEST(RegistryScript, ParsesTheShapeOfTheScript) {
    // The script ends at a zero byte; resources may carry one.
    const std::string text = std::string("HKCR { NoRemove '.nef' { val PerceivedType = s 'image' } }") + '\0' + "junk {";
    // The text is a std::string, so its length reaches past the zero byte to "junk {". Read as
    // script, that would be an unknown root with an open brace, so success shows that reading
    // stopped at the zero.
    ParseResult parsed = ParseScript(text, {});
    // The ASSERT forms leave the test at once, which keeps the indexing by [0] below from touching
    // an empty vector.
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_EQ(1u, parsed.script.roots.size());
    ASSERT_EQ(1u, parsed.script.roots[0].keys.size());
    const ScriptKey& nef = parsed.script.roots[0].keys[0];
    EXPECT_EQ(".nef", nef.name);
    EXPECT_TRUE(nef.noRemove);
    // A "val" entry is a named value and must not count as the key's default, which is written
    // with "=" after the key name.
    EXPECT_FALSE(nef.hasDefault);
    ASSERT_EQ(1u, nef.values.size());
    EXPECT_EQ("PerceivedType", nef.values[0].name);
    EXPECT_EQ("image", nef.values[0].data);

    // An empty script is valid and not an error, so a caller that needs entries has to check for
    // them itself.
    EXPECT_TRUE(ParseScript("", {}).ok);
    EXPECT_TRUE(ParseScript("hkcr { forceremove K = S 'v' }", {}).ok) << "keywords in any case";
}

TEST(RegistryScript, KeysDefaultsValuesAndNesting) {
    // After closes the list of siblings without a body of its own, which shows that the braces of
    // Class and Shared were matched and that reading returned to the level of Software.
    const char text[] = R"(
        HKCU
        {
            NoRemove Software
            {
                ForceRemove Class = s 'A class'
                {
                    ProgID = s 'Pixmoor.Test.1'
                    ForceRemove Programmable
                    InprocServer32 = s '%MODULE%'
                    {
                        val ThreadingModel = s 'Apartment'
                    }
                }
                Shared
                {
                    val 'Content Type' = s 'image/tiff'
                    Handler = s '50%% ''quoted'''
                }
                After
            }
        }
        HKEY_LOCAL_MACHINE { Second }
    )";
    // The path holds an apostrophe, which would end the quoted string early if variables were
    // expanded before the quotes were read. Its backslashes are fine in data, though a key name
    // may not contain one.
    ParseResult parsed = ParseScript(text, {{"MODULE", "C:\\Program Files\\It's\\Pixmoor.dll"}});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Inside quotes a doubled quote stands for one quote and %% for one percent sign, so '50%%
    // ''quoted''' becomes 50% 'quoted'; of the last three quotes, two make the character and the
    // third closes the string. The second root shows its long name because the spelling of the
    // script is kept.
    const std::vector<std::string> expected = {
        "HKCU\\Software NoRemove",
        "HKCU\\Software\\Class ForceRemove = A class",
        "HKCU\\Software\\Class\\ProgID = Pixmoor.Test.1",
        "HKCU\\Software\\Class\\Programmable ForceRemove",
        "HKCU\\Software\\Class\\InprocServer32 = C:\\Program Files\\It's\\Pixmoor.dll | ThreadingModel = Apartment",
        "HKCU\\Software\\Shared | Content Type = image/tiff",
        "HKCU\\Software\\Shared\\Handler = 50% 'quoted'",
        "HKCU\\Software\\After",
        "HKEY_LOCAL_MACHINE\\Second",
    };
    EXPECT_EQ(expected, Flatten(parsed));
}

// The imaging component's registration needs DWORD and binary values.
TEST(RegistryScript, DwordAndBinaryValues) {
    // 4294967295 is the largest 32-bit number, and 0x2A is 42. The type letter may be in either
    // case, and an empty binary value is allowed. The variable N expands in both kinds: as s it is
    // the two characters FF, as b it is the single byte 0xFF.
    ParseResult parsed = ParseScript(
        "HKCR { K { val A = d '0' val B = d '4294967295' val C = D '0x2A' val P = b '49492a00' val E = b '' "
        "val S = s '%N%' val H = b '%N%' } }",
        {{"N", "FF"}});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(std::vector<std::string>{"HKCR\\K | A = d:0 | B = d:4294967295 | C = d:42 | P = b:49492A00 | E = b: | "
                                       "S = FF | H = b:FF"},
              Flatten(parsed));
}

TEST(RegistryScript, RootsByShortAndLongNameInAnyCase) {
    const struct {
        const char* name;
        ScriptRootKey key;
    } roots[] = {
        {"HKCR", ScriptRootKey::ClassesRoot},   {"hkey_classes_root", ScriptRootKey::ClassesRoot},
        {"HKCU", ScriptRootKey::CurrentUser},   {"HKEY_CURRENT_USER", ScriptRootKey::CurrentUser},
        {"hklm", ScriptRootKey::LocalMachine},  {"HKEY_LOCAL_MACHINE", ScriptRootKey::LocalMachine},
        {"HKU", ScriptRootKey::Users},          {"HKEY_Users", ScriptRootKey::Users},
    };
    for (const auto& root : roots) {
        ParseResult parsed = ParseScript(std::string(root.name) + " { K }", {});
        ASSERT_TRUE(parsed.ok) << root.name << ": " << parsed.error;
        ASSERT_EQ(1u, parsed.script.roots.size());
        // The name stays as the script spells it, "hklm" in lower case for instance; only the enum
        // key below is the same for all spellings. Code that must recognise a root should compare
        // the key.
        EXPECT_EQ(root.name, parsed.script.roots[0].name);
        EXPECT_EQ(root.key, parsed.script.roots[0].key) << root.name;
    }
}

TEST(RegistryScript, LimitsAreInclusive) {
    // The root's own braces count as the first level: nested(1) is HKCR with an empty body, and
    // nested(3) holds K1 and K2. One closing brace is added for each opening one, so depth is the
    // only thing that can be wrong with the text.
    auto nested = [](int depth) {
        std::string open = "HKCR\n{\n", close = "}\n";
        for (int i = 1; i < depth; ++i) {
            open += "K" + std::to_string(i) + "\n{\n";
            close += "}\n";
        }
        return open + close;
    };
    EXPECT_TRUE(ParseScript(nested(kMaxScriptDepth), {}).ok);
    EXPECT_EQ("nested too deeply", ParseScript(nested(kMaxScriptDepth + 1), {}).error);

    // 255 characters are accepted for a key name and for a value name alike. In the last check
    // %NAME%n is only 7 characters as written but expands to 255 + 1 = 256, one too many.
    const std::string longest(255, 'n');
    EXPECT_TRUE(ParseScript("HKCR { " + longest + " { val " + longest + " = s 'x' } }", {}).ok);
    // The limit applies to names as expanded.
    EXPECT_FALSE(ParseScript("HKCR { %NAME%n }", {{"NAME", longest}}).ok);
}

// Each broken script fails with a reason naming what was wrong.
TEST(RegistryScript, BrokenScriptsAreRefusedWithAReason) {
    // One character over the limit, the smallest length that must be refused.
    const std::string longName(256, 'n');
    const struct {
        std::string body;  // inside "HKCR { Written = s 'yes' ... }"
        const char* reason;
    } cases[] = {
        {"Broken = s 'unterminated", "unterminated quoted string"},
        {"Broken = s", "string value expected"},
        {"Broken = d '5'", "unsupported value type 'd'"},  // defaults are strings
        {"K { val V = d '12x' }", "bad DWORD '12x'"},
        {"K { val V = d '4294967296' }", "bad DWORD"},
        {"K { val V = d '0x' }", "bad DWORD"},
        {"K { val V = b 'ABC' }", "bad binary value 'ABC'"},
        {"K { val V = b 'GG' }", "bad binary value"},
        {"K { val V = q 'x' }", "unsupported value type 'q'"},
        {"Broken = 'x'", "value type expected"},
        {"Broken = s 'x' { Inner = s 'y'", "'}' missing at the end"},
        {"NoRemove ForceRemove Both", "NoRemove and ForceRemove on one key"},
        {"NoRemove", "key name expected"},
        {"val Orphan", "val outside a key"},
        {"K { val = s 'x' }", "value name expected after val"},
        {"K { val V s 'x' }", "'=' expected after val V"},
        {"Broken = s '%UNKNOWN%'", "unknown variable %UNKNOWN%"},
        {"Broken = s '%MODULE'", "unterminated %variable%"},
        {"Back\\slash", "key name with a backslash"},
        {"''", "bad key name ''"},
        {longName, "name longer than 255 characters"},
        {"= s 'x'", "key name expected, found '='"},
        {"} HKCR", "'{' expected after HKCR"},
        {"} HKEY_NOWHERE { }", "unknown root key 'HKEY_NOWHERE'"},
        {"} 'HKCR' { }", "unknown root key 'HKCR'"},
    };
    for (const auto& c : cases) {
        // Each body follows a valid key, so the reader has already taken in Written when it fails.
        // A body starting with "}" closes HKCR early, and what follows it is read as a new root. A
        // body that opens a brace uses up the final one, which leaves HKCR itself unclosed.
        const std::string text = "HKCR { Written = s 'yes'\n" + c.body + "\n}";
        // MODULE is defined here so that '%MODULE' can fail only for its missing percent sign,
        // while %UNKNOWN% stays undefined.
        ParseResult parsed = ParseScript(text, {{"MODULE", "m"}});
        EXPECT_FALSE(parsed.ok) << c.body;
        // The reason is searched for inside the message, so a case may give just a part: "bad
        // DWORD" also matches a message that goes on to quote the value.
        EXPECT_NE(std::string::npos, parsed.error.find(c.reason)) << c.body << ": " << parsed.error;
        EXPECT_TRUE(parsed.script.roots.empty()) << "nothing of a broken script is handed on: " << c.body;
    }
    // The view is exactly 6 characters long and ends on the open brace, so the script ends by
    // length and not by a zero byte, with the block still unclosed.
    EXPECT_FALSE(ParseScript(std::string_view("HKCU\n{", 6), {}).ok);
}

std::string ReadFile(const char* path) {
    // Binary mode keeps the bytes as they are on disk, without translating line ends. A file that
    // cannot be opened gives an empty string and no error, so the caller has to check.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The DLL's own script, as the build makes it, holds the registry entries
// that Explorer and other programs know the classes by.
TEST(RegistryScript, TheShippedScript) {
    const std::string text = ReadFile(PIXMOOR_REGISTRATION_SCRIPT);
    // Without this check a missing file would read as "", which parses successfully, and the
    // failure would show up only later as a wrong number of roots.
    ASSERT_FALSE(text.empty()) << PIXMOOR_REGISTRATION_SCRIPT;
    ParseResult parsed = ParseScript(text, {{"MODULE", "C:\\Tools\\Pixmoor.DLL"}});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    ASSERT_EQ(2u, parsed.script.roots.size());
    EXPECT_EQ(ScriptRootKey::ClassesRoot, parsed.script.roots[0].key);
    EXPECT_EQ(ScriptRootKey::LocalMachine, parsed.script.roots[1].key);

    // Each class id is written once and reused below, so the class's own key and the entries that
    // refer to it, such as those under .nef, are held to the same id.
    const std::string extractor = "{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D61E}";
    const std::string tip = "{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D61F}";
    const std::string provider = "{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D620}";
    const std::string store = "{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D621}";
    const std::string decoder = "{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D622}";
    const std::string pattern = "HKCR\\CLSID\\" + decoder + "\\Patterns";
    const std::string handlers = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PropertySystem";
    // The Properties dialog's groups and the Details pane's few.
    const std::string fullDetails =
        "prop:System.PropGroup.Image;System.Image.Dimensions;System.Image.HorizontalSize;System.Image.VerticalSize;"
        "System.PropGroup.Camera;System.Photo.CameraManufacturer;System.Photo.CameraModel;System.Photo.FNumber;"
        "System.Photo.ExposureTime;System.Photo.ISOSpeed;System.Photo.FocalLength;System.Photo.Flash;"
        "System.Photo.Orientation;System.PropGroup.Origin;System.Photo.DateTaken;System.Copyright;"
        "System.PropGroup.Description;System.Comment;System.PropGroup.FileSystem;System.ItemNameDisplay;"
        "System.ItemTypeText;System.ItemFolderPathDisplay;System.Size;System.DateCreated;System.DateModified;"
        "System.FileAttributes";
    // Each property here also occurs in fullDetails. Both lists are compared as whole strings, so
    // the order of the properties counts too.
    const std::string previewDetails =
        "prop:System.Photo.DateTaken;System.Photo.CameraModel;System.Image.Dimensions;System.Photo.ExposureTime;"
        "System.Photo.FNumber;System.Photo.ISOSpeed;System.Photo.FocalLength;System.Photo.Flash;System.Size";
    // Only the extractor and tip classes carry a TypeLib subkey.
    const std::string typeLib = "{A1F3C8D0-92B4-4E6F-8D17-5B0E3C6A4F29}";
    // The list is in script order with parents first, and it is complete: adding, dropping or
    // moving a key or value in the script means changing the same line here. In the two pattern
    // entries Length is 4, matching the 8 hex digits, or 4 bytes, of both Pattern and Mask.
    const std::vector<std::string> expected = {
        "HKCR\\Pixmoor.NEFExtractor.1 = NEFExtractor Class",
        "HKCR\\Pixmoor.NEFExtractor.1\\CLSID = " + extractor,
        "HKCR\\Pixmoor.NEFExtractor = NEFExtractor Class",
        "HKCR\\Pixmoor.NEFExtractor\\CLSID = " + extractor,
        "HKCR\\Pixmoor.NEFExtractor\\CurVer = Pixmoor.NEFExtractor.1",
        "HKCR\\CLSID NoRemove",
        "HKCR\\CLSID\\" + extractor + " ForceRemove = NEFExtractor Class",
        "HKCR\\CLSID\\" + extractor + "\\ProgID = Pixmoor.NEFExtractor.1",
        "HKCR\\CLSID\\" + extractor + "\\VersionIndependentProgID = Pixmoor.NEFExtractor",
        "HKCR\\CLSID\\" + extractor + "\\Programmable ForceRemove",
        "HKCR\\CLSID\\" + extractor + "\\InprocServer32 = C:\\Tools\\Pixmoor.DLL | ThreadingModel = Apartment",
        "HKCR\\CLSID\\" + extractor + "\\TypeLib = " + typeLib,
        "HKCR\\CLSID\\" + tip + " ForceRemove = NEFTip Class",
        "HKCR\\CLSID\\" + tip + "\\Programmable ForceRemove",
        "HKCR\\CLSID\\" + tip + "\\InprocServer32 = C:\\Tools\\Pixmoor.DLL | ThreadingModel = Apartment",
        "HKCR\\CLSID\\" + tip + "\\TypeLib = " + typeLib,
        "HKCR\\CLSID\\" + provider + " ForceRemove = NEFThumbnailProvider Class",
        "HKCR\\CLSID\\" + provider + "\\InprocServer32 = C:\\Tools\\Pixmoor.DLL | ThreadingModel = Apartment",
        "HKCR\\CLSID\\" + store + " ForceRemove = NEFPropertyStore Class",
        "HKCR\\CLSID\\" + store + "\\InprocServer32 = C:\\Tools\\Pixmoor.DLL | ThreadingModel = Both",
        // A decoder of the imaging component, as its registration asks.
        "HKCR\\CLSID\\" + decoder + " ForceRemove = Pixmoor NEF Decoder | FriendlyName = Pixmoor NEF Decoder | "
            "Author = Brambleco | Vendor = {73308CD8-F52A-4931-9433-0E37EDAF42B0} | Version = 2.0.0.6 | "
            "ContainerFormat = {76E29D4B-F5B4-4804-9DA6-F9A458A843D8} | FileExtensions = .nef | "
            "MimeTypes = image/x-nikon-nef | SupportAnimation = d:0 | SupportChromakey = d:0 | "
            "SupportLossless = d:0 | SupportMultiframe = d:0",
        "HKCR\\CLSID\\" + decoder + "\\InprocServer32 = C:\\Tools\\Pixmoor.DLL | ThreadingModel = Both",
        "HKCR\\CLSID\\" + decoder + "\\Formats",
        "HKCR\\CLSID\\" + decoder + "\\Formats\\{6FDDC324-4E03-4BFE-B185-3D77768DC90C}",
        pattern,
        pattern + "\\0 | Position = d:0 | Length = d:4 | Pattern = b:49492A00 | Mask = b:FFFFFFFF",
        pattern + "\\1 | Position = d:0 | Length = d:4 | Pattern = b:4D4D002A | Mask = b:FFFFFFFF",
        "HKCR\\CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3} NoRemove",
        "HKCR\\CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance NoRemove",
        "HKCR\\CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance\\" + decoder + " ForceRemove | CLSID = " +
            decoder + " | FriendlyName = Pixmoor NEF Decoder",
        "HKCR\\.nef NoRemove | Content Type = image/tiff | PerceivedType = image",
        "HKCR\\.nef\\shellex NoRemove",
        "HKCR\\.nef\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1} ForceRemove = " + extractor,
        "HKCR\\.nef\\shellex\\{00021500-0000-0000-C000-000000000046} ForceRemove = " + tip,
        "HKCR\\.nef\\shellex\\{E357FCCD-A995-4576-B01F-234630154E96} ForceRemove = " + provider,
        // Shared keys without NoRemove: removal keeps them while they hold
        // anything of another program's.
        "HKCR\\SystemFileAssociations",
        "HKCR\\SystemFileAssociations\\.nef | FullDetails = " + fullDetails + " | PreviewDetails = " + previewDetails,
        "HKLM\\SOFTWARE NoRemove",
        "HKLM\\SOFTWARE\\Microsoft NoRemove",
        "HKLM\\SOFTWARE\\Microsoft\\Windows NoRemove",
        "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion NoRemove",
        handlers,
        handlers + "\\PropertyHandlers",
        handlers + "\\PropertyHandlers\\.nef ForceRemove = " + store,
    };
    EXPECT_EQ(expected, Flatten(parsed));
}

}  // namespace
