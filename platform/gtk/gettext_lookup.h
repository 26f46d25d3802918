// Velumo's texts in the user's language, through gettext.
//
// The language follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG, as for every
// desktop program: the C library chooses it from the locale. The catalogs
// lie in share/locale/LANG/LC_MESSAGES/velumo.mo of the installed tree, found
// from the program's own place so that an unpacked tree works anywhere, or
// in locale/ beside a program run from its build folder.
//
// Handles: the locale, where the catalogs are, and the lookup.
// Not handled: a locale whose charset is not UTF-8 (the texts are always
// UTF-8), and a language that changes while Velumo runs.
#pragma once

namespace velumo::gtk {

/// Sets the program's locale from the environment and binds the catalogs;
/// `from_program` is the catalogs' folder relative to the program's folder
/// once installed. Call it first in main, before any text is shown.
void use_the_users_language(const char* from_program);

/// The translation of `english` in the user's language, or `english`.
const char* translated(const char* english) noexcept;

}  // namespace velumo::gtk
