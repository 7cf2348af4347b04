/*
 * Parses the text of a registration script into roots, keys and values by recursive descent. Next
 * cuts the text into tokens, ParseBlock and ParseKey call each other to follow the nesting, and
 * ParseValue and ParseString read the typed data. Variables are expanded in a token only after it
 * has been cut out, so their text may hold spaces, quotes or braces without changing the
 * structure. A method that fails returns false and stops the parse, and Run then returns an error
 * message with none of the roots read so far.
 */
#include "shellext/regscript.h"

#include <cctype>

namespace shellext {

namespace {

// Registry key and value names are at most 255 characters.
constexpr size_t kMaxNameLength = 255;

struct Token {
    std::string text;
    // Keeps a quoted '{' or 'val' apart from the bare word: quoted text is never punctuation or a
    // keyword.
    bool quoted = false;
};

bool SameWord(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        // The casts matter: tolower is undefined for negative values, which a plain char can hold
        // for bytes above 0x7F.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both must end together, so "value" is not taken for "val".
    return i == a.size() && b[i] == '\0';
}

class Parser {
public:
    // The script ends at its first zero byte, if it has one.
    Parser(std::string_view text, const ScriptVariables& variables)
        : text_(text.substr(0, text.find('\0'))), variables_(variables) {}

    ParseResult Run() {
        ParseResult result;
        Token token;
        while (Next(token)) {
            ScriptRoot root;
            if (token.quoted || !FindRoot(token.text, root.key)) return Fail("unknown root key '" + token.text + "'");
            root.name = token.text;
            if (!Expect("{")) return Fail("'{' expected after " + root.name);
            if (!ParseBlock(root.keys, nullptr, 1)) return Fail(error_);
            result.script.roots.push_back(std::move(root));
        }
        // Next returns false both at the end of the text and on an unterminated quote; only error_
        // tells the two apart.
        if (!error_.empty()) return Fail(error_);
        result.ok = true;
        return result;
    }

private:
    static bool FindRoot(const std::string& name, ScriptRootKey& key) {
        struct RootName {
            const char* shortName;
            const char* longName;
            ScriptRootKey key;
        };
        static const RootName roots[] = {
            {"HKCR", "HKEY_CLASSES_ROOT", ScriptRootKey::ClassesRoot},
            {"HKCU", "HKEY_CURRENT_USER", ScriptRootKey::CurrentUser},
            {"HKLM", "HKEY_LOCAL_MACHINE", ScriptRootKey::LocalMachine},
            {"HKU", "HKEY_USERS", ScriptRootKey::Users},
        };
        for (const RootName& root : roots) {
            if (SameWord(name, root.shortName) || SameWord(name, root.longName)) {
                key = root.key;
                return true;
            }
        }
        return false;
    }

    static ParseResult Fail(const std::string& message) {
        ParseResult result;
        result.error = message;
        return result;
    }

    bool Error(const std::string& message) {
        // The first message wins, being the one closest to the cause. Callers can add a general
        // one without a check: after an unterminated quote, "'}' missing at the end" does not
        // replace it.
        if (error_.empty()) error_ = message;
        return false;
    }

    // Reads the keys of a block, and its "val" lines when values is given
    // (a root takes none), up to and including the closing brace.
    bool ParseBlock(std::vector<ScriptKey>& keys, std::vector<ScriptValue>* values, int depth) {
        // Each nested block is another level of recursion, so this limit also bounds the stack a
        // script can use. A root's own block is level 1.
        if (depth > kMaxScriptDepth) return Error("nested too deeply");
        Token token;
        while (true) {
            if (!Next(token)) return Error("'}' missing at the end");
            if (!token.quoted && token.text == "}") return true;
            // A key that is itself called val has to be quoted in the script.
            if (!token.quoted && SameWord(token.text, "val")) {
                if (!values) return Error("val outside a key");
                ScriptValue value;
                if (!ParseValue(value)) return false;
                values->push_back(std::move(value));
                continue;
            }
            ScriptKey key;
            if (!ParseKey(token, key, depth)) return false;
            keys.push_back(std::move(key));
        }
    }

    // The rest of: val name = s 'data' (or d 'number', b 'hex bytes')
    bool ParseValue(ScriptValue& value) {
        Token name;
        if (!Next(name) || IsPunctuation(name)) return Error("value name expected after val");
        if (!Expand(name.text, value.name) || !CheckName(value.name)) return false;
        if (!Expect("=")) return Error("'=' expected after val " + value.name);
        Token type, data;
        if (!Next(type) || type.quoted) return Error("value type expected");
        if (!Next(data) || IsPunctuation(data)) return Error("value expected after " + type.text);
        std::string text;
        if (!Expand(data.text, text)) return false;
        if (SameWord(type.text, "s")) {
            value.data = std::move(text);
            return true;
        }
        if (SameWord(type.text, "d")) {
            value.type = ScriptValueType::Dword;
            // Error returns false, so a failed parse sets the message and gives false in one
            // expression.
            return ParseDword(text, value.number) || Error("bad DWORD '" + text + "'");
        }
        if (SameWord(type.text, "b")) {
            value.type = ScriptValueType::Binary;
            return ParseBinary(text, value.data) || Error("bad binary value '" + text + "'");
        }
        return Error("unsupported value type '" + type.text + "'");
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Decimal, or hex after 0x; nothing else, nothing past 32 bits.
    static bool ParseDword(const std::string& text, uint32_t& out) {
        // A bare "0x" is too short to count as hex and then fails as decimal on the x.
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const unsigned base = hex ? 16 : 10;
        uint64_t n = 0;
        if (text.empty()) return false;
        for (size_t i = hex ? 2 : 0; i < text.size(); ++i) {
            const int digit = HexDigit(text[i]);
            // HexDigit accepts a to f as well, so the comparison with base is what rejects them in
            // a decimal number.
            if (digit < 0 || unsigned(digit) >= base) return false;
            n = n * base + unsigned(digit);
            // Checked after each digit, so n stays far from 64-bit overflow however long the text
            // is. "0x1F" gives 1 * 16 + 15 = 31, while "4294967296" fails on its last digit.
            if (n > 0xFFFFFFFFu) return false;
        }
        out = uint32_t(n);
        return true;
    }

    // Two hex digits a byte; an empty text is an empty value.
    static bool ParseBinary(const std::string& text, std::string& out) {
        // An even length is also what makes text[i + 1] valid below. "0aff" gives the two bytes 0A
        // and FF.
        if (text.size() % 2 != 0) return false;
        out.clear();
        for (size_t i = 0; i < text.size(); i += 2) {
            const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
            if (high < 0 || low < 0) return false;
            out += char(high * 16 + low);
        }
        return true;
    }

    // [NoRemove|ForceRemove] name [= s 'value'] [{ ... }]
    bool ParseKey(Token token, ScriptKey& key, int depth) {
        // The token is a copy, so the loop can move it on past the prefixes until it holds the
        // name. A quoted 'NoRemove' is a key name.
        while (!token.quoted && (SameWord(token.text, "NoRemove") || SameWord(token.text, "ForceRemove"))) {
            if (SameWord(token.text, "NoRemove"))
                key.noRemove = true;
            else
                key.forceRemove = true;
            if (!Next(token)) return Error("key name expected after " + token.text);
        }
        if (key.noRemove && key.forceRemove) return Error("NoRemove and ForceRemove on one key");
        if (IsPunctuation(token)) return Error("key name expected, found '" + token.text + "'");
        if (!Expand(token.text, key.name)) return false;
        if (!CheckName(key.name) || key.name.empty()) return Error("bad key name '" + key.name + "'");
        // Tested after expansion, so a variable cannot bring in a backslash either. Each script
        // key is thus exactly one level of the path.
        if (key.name.find('\\') != std::string::npos) return Error("key name with a backslash: " + key.name);

        // What follows a name is optional, so one token is read ahead and pos_ goes back to mark
        // if it is not part of this key.
        size_t mark = pos_;
        Token next;
        if (!Next(next)) {
            // The end of the text is no error here. The enclosing ParseBlock reads again, fails
            // the same way and reports the missing brace or the quote.
            pos_ = mark;
            return true;
        }
        if (!next.quoted && next.text == "=") {
            key.hasDefault = true;
            if (!ParseString(key.defaultValue)) return false;
            // The default value has been read, so from here going back must not return to before
            // it.
            mark = pos_;
            if (!Next(next)) {
                pos_ = mark;
                return true;
            }
        }
        if (!next.quoted && next.text == "{") return ParseBlock(key.subkeys, &key.values, depth + 1);
        pos_ = mark;  // the token belongs to what follows
        return true;
    }

    // s 'text'
    bool ParseString(std::string& out) {
        Token type, value;
        if (!Next(type) || type.quoted) return Error("value type expected");
        if (!SameWord(type.text, "s")) return Error("unsupported value type '" + type.text + "'");
        if (!Next(value) || IsPunctuation(value)) return Error("string value expected");
        return Expand(value.text, out);
    }

    // Called with expanded names, so text that comes from a variable counts towards the limit.
    bool CheckName(const std::string& name) {
        if (name.size() > kMaxNameLength) return Error("name longer than 255 characters");
        return true;
    }

    static bool IsPunctuation(const Token& t) {
        return !t.quoted && (t.text == "{" || t.text == "}" || t.text == "=");
    }

    bool Expect(const char* word) {
        Token token;
        return Next(token) && !token.quoted && token.text == word;
    }

    // %NAME% from the variables, %% as a percent sign.
    bool Expand(const std::string& in, std::string& out) {
        // Cleared before in is read, so in and out must be different strings.
        out.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '%') {
                out += in[i];
                continue;
            }
            // The next percent sign always closes the one at i. In "%%1" it follows at once, the
            // name is empty and the result is "%1", which is how a script writes the shell's own
            // placeholder.
            const size_t close = in.find('%', i + 1);
            if (close == std::string::npos) return Error("unterminated %variable% in '" + in + "'");
            const std::string name = in.substr(i + 1, close - i - 1);
            if (name.empty()) {
                out += '%';
            } else {
                auto found = variables_.find(name);
                if (found == variables_.end()) return Error("unknown variable %" + name + "%");
                // Inserted text is not scanned again, so a percent sign in a variable's value
                // stays as it is.
                out += found->second;
            }
            i = close;
        }
        return true;
    }

    // The next word or quoted string; false at the end of the text or on an
    // unterminated quote (which sets the error).
    bool Next(Token& token) {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ >= text_.size()) return false;
        // A bare word runs to the next white space, so braces and equals signs must stand apart:
        // "name{" is a single word.
        token = Token();
        if (text_[pos_] == '\'') {
            token.quoted = true;
            ++pos_;
            while (true) {
                if (pos_ >= text_.size()) return Error("unterminated quoted string");
                const char c = text_[pos_++];
                if (c != '\'') {
                    token.text += c;
                } else if (pos_ < text_.size() && text_[pos_] == '\'') {
                    // A doubled quote stands for one quote inside the string: 'it''s' reads as
                    // it's.
                    token.text += '\'';
                    ++pos_;
                } else {
                    return true;
                }
            }
        }
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) token.text += text_[pos_++];
        return true;
    }

    // A view, not a copy: the script text and the variables must outlive the parser, as they do
    // within ParseScript.
    std::string_view text_;
    const ScriptVariables& variables_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

ParseResult ParseScript(std::string_view text, const ScriptVariables& variables) {
    return Parser(text, variables).Run();
}

}  // namespace shellext
