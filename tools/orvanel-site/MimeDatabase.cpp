/*
 * Reads shared-mime-info XML in chunks through GLib's GMarkup parser. Three callbacks share one
 * ParseState. StartElement opens a MimeType at each mime-type element and points text collection
 * at a field. CharacterData appends text, and EndElement stores that text and appends the finished
 * type to the caller's vector when the mime-type closes. Only elements directly inside a mime-type
 * are read. IsSimpleExtension and SimpleGlobExtension decide which glob patterns give an
 * extension.
 */
#include "MimeDatabase.h"

#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orvanel::site {
namespace {

// Where the parser is: the type being read and the element whose text is collected.
struct ParseState {
  // The caller's output, appended to at each closing mime-type.
  std::vector<MimeType>* types = nullptr;
  bool inType = false;
  MimeType current;
  std::string* text = nullptr;  // the field the current element's text goes to
  // Empty for untranslated text; otherwise the xml:lang under which the text is stored in
  // translations.
  std::string textLanguage;
  // Text of the current element so far, appended across CharacterData calls and stored only when
  // the element ends.
  std::string collected;
  // Elements open inside the current mime-type: 0 at the mime-type itself, 1 for its children.
  int depthInType = 0;
};

// `names` and `values` are GMarkup's null-terminated attribute arrays; returns the first match's
// value, or null when there is none.
const char* Attribute(const char** names, const char** values, const char* wanted) {
  for (int i = 0; names[i]; ++i) {
    if (std::strcmp(names[i], wanted) == 0) return values[i];
  }
  return nullptr;
}

void StartElement(GMarkupParseContext*, const char* element, const char** names,
                  const char** values, gpointer data, GError**) {
  auto& state = *static_cast<ParseState*>(data);
  if (!state.inType) {
    if (std::strcmp(element, "mime-type") == 0) {
      const char* type = Attribute(names, values, "type");
      state.inType = true;
      state.depthInType = 0;
      state.current = MimeType();
      // A mime-type without a type attribute is read but gets an empty name, and EndElement then
      // drops it.
      state.current.name = type ? type : "";
    }
    return;
  }
  // Counted for every nested element, read or not, so that EndElement's decrement stays balanced.
  ++state.depthInType;
  // Only the type's own children count; what a magic rule nests is not a glob.
  if (state.depthInType != 1) return;
  const char* language = Attribute(names, values, "xml:lang");
  if (std::strcmp(element, "glob") == 0) {
    const char* pattern = Attribute(names, values, "pattern");
    const std::string extension = pattern ? SimpleGlobExtension(pattern) : "";
    if (!extension.empty()) state.current.extensions.push_back(extension);
  } else if (std::strcmp(element, "sub-class-of") == 0 || std::strcmp(element, "alias") == 0) {
    const char* type = Attribute(names, values, "type");
    if (type && *type) {
      // Of the two names matched here, only "sub-class-of" begins with "s".
      auto& list = element[0] == 's' ? state.current.parents : state.current.aliases;
      list.push_back(type);
    }
  } else if (std::strcmp(element, "magic") == 0 || std::strcmp(element, "root-XML") == 0 ||
             std::strcmp(element, "treemagic") == 0) {
    state.current.recognisedByContent = true;
  } else if (std::strcmp(element, "comment") == 0) {
    // A comment with xml:lang is collected the same way but ends up in translations.
    state.text = &state.current.comment;
    state.textLanguage = language ? language : "";
    state.collected.clear();
  } else if (std::strcmp(element, "acronym") == 0 && !language) {
    state.text = &state.current.acronym;
    state.textLanguage.clear();
    state.collected.clear();
  } else if (std::strcmp(element, "expanded-acronym") == 0 && !language) {
    state.text = &state.current.expandedAcronym;
    state.textLanguage.clear();
    state.collected.clear();
  }
}

void EndElement(GMarkupParseContext*, const char* element, gpointer data, GError**) {
  auto& state = *static_cast<ParseState*>(data);
  if (!state.inType) return;
  // Depth 0 means the mime-type itself is closing.
  if (state.depthInType == 0) {
    if (std::strcmp(element, "mime-type") == 0 && !state.current.name.empty())
      state.types->push_back(std::move(state.current));
    state.inType = false;
    return;
  }
  if (state.depthInType == 1 && state.text) {
    // Untranslated text replaces the field even when empty; a translation is stored only when it
    // has text.
    if (state.textLanguage.empty()) {
      *state.text = state.collected;
    } else if (!state.collected.empty()) {
      state.current.translations[state.textLanguage] = state.collected;
    }
    // Cleared so that no later text is collected into this field.
    state.text = nullptr;
  }
  --state.depthInType;
}

void CharacterData(GMarkupParseContext*, const char* text, gsize length, gpointer data, GError**) {
  auto& state = *static_cast<ParseState*>(data);
  // Text of nested elements, at depth 2 or more, is not collected.
  if (state.text && state.depthInType == 1) state.collected.append(text, length);
}

// Deleters, so that the parse context and the file are released on every return.
struct ContextFree {
  void operator()(GMarkupParseContext* context) const { g_markup_parse_context_free(context); }
};
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool IsSimpleExtension(const std::string& extension) {
  // Each extension is a folder name of the info site.
  if (extension.empty() || extension.size() > kMaxExtensionBytes) return false;
  for (const char c : extension) {
    const auto byte = static_cast<unsigned char>(c);
    // The first test rejects NUL before strchr sees it, since strchr would match the string's
    // terminator; space and control bytes also fail that test.
    if (byte < 0x21 || byte == 0x7F || std::strchr(".*?[]/\\", c)) return false;
  }
  // Checked last, on the whole byte string; non-ASCII bytes pass only as valid UTF-8.
  return g_utf8_validate(extension.data(), static_cast<gssize>(extension.size()), nullptr);
}

std::string SimpleGlobExtension(const std::string& pattern) {
  // At least one byte must follow "*.": "*.PDF" gives "pdf", while "*.tar.gz" gives nothing
  // because "tar.gz" holds a dot.
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return "";
  std::string extension = pattern.substr(2);
  if (!IsSimpleExtension(extension)) return "";
  // Only ASCII letters are lowered; other bytes stay as they are.
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

bool ReadMimeDatabase(const std::string& path, std::vector<MimeType>& types, std::string& error) {
  // Cleared first, so a failed read also leaves it empty.
  types.clear();
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // Start, end and text callbacks; the passthrough and error callbacks are not set.
  static const GMarkupParser kParser = {StartElement, EndElement, CharacterData, nullptr, nullptr};
  ParseState state;
  state.types = &types;
  std::unique_ptr<GMarkupParseContext, ContextFree> context(g_markup_parse_context_new(
      &kParser, G_MARKUP_TREAT_CDATA_AS_TEXT, &state, nullptr));
  char chunk[65536];
  GError* failure = nullptr;
  // Reading stops at end of file, at a read error, or at the first chunk that GMarkup rejects.
  for (size_t count; (count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) {
    if (!g_markup_parse_context_parse(context.get(), chunk, static_cast<gssize>(count), &failure))
      break;
  }
  // A read error is reported only when parsing itself did not fail.
  if (!failure && std::ferror(file.get())) {
    error = "cannot read " + path + " to its end";
  } else if (!failure) {
    // Ending the parse reports XML that stops in the middle, such as an unclosed element.
    g_markup_parse_context_end_parse(context.get(), &failure);
  }
  if (failure) {
    error = path + " is not a MIME database: " + failure->message;
    g_error_free(failure);
  }
  // Failure is decided by `error` being non-empty, so `error` must be empty on entry: text already
  // in it makes even a good read return false.
  if (!error.empty()) {
    types.clear();
    return false;
  }
  return true;
}

}  // namespace orvanel::site
