// Texts in the user's language.
//
// Every text that Velumo shows a person is written in English in the code
// and marked where it is written: tr("...") where it is shown, tr_noop("...")
// in a table that is shown later through tr(). The build collects the marked
// texts into po/velumo.pot; each po/LANG.po holds one language's translations.
// The port installs the lookup (gettext on Linux, the catalogs built into the
// program on Windows); without one, every text stays English.
//
// A text that takes values names each with its place: "{0}", "{1}", ...;
// a translation may put them in another order. fill() puts them in.
//
// Handles: the lookup, the marking, the values.
// Not handled: plural forms (no text counts things in words), and which
// language the user reads (the port's lookup knows that).
#pragma once

#include <initializer_list>

#include "platform/text.h"

namespace velumo {

/// Looks up the translation of `english`, a NUL-terminated text; returns
/// `english` itself when there is none. Must not throw.
using Translator = const char* (*)(const char* english) noexcept;

/// `english` in the user's language, or `english` when it has no translation.
Text tr(TextView english);

/// Marks `english` for the catalog where it is written, in a table whose
/// texts are shown later through tr().
constexpr const char* tr_noop(const char* english) { return english; }

/// Sets the lookup tr() asks; nullptr for none. Returns the one set before.
Translator set_translator(Translator translator) noexcept;

/// `pattern` with each "{N}" replaced by the Nth of `values`. A brace that
/// does not open such a place, or names a value not given, stays as it is.
Text fill(TextView pattern, std::initializer_list<TextView> values);

}  // namespace velumo
