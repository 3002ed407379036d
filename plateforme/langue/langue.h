// Messages for people in their language, through GNU gettext.
//
// Every text the referee, the host and the pages show a person is written in English in the
// source and marked: _("...") where it is shown, N_("...") where it is only named (a table of
// texts, translated where one is shown), P_("context", "...") where a short text needs its context
// to be translated (a word alone, the decimal separator), pluriel(one, many, n) where it depends on
// a count. The build collects the marked texts (vaskor.pot) and turns each language's catalogue
// into share/locale/LANGUE/LC_MESSAGES/vaskor.mo beside the programs, as built and as installed.
//
// The language follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG as in every GNU program: French where
// they say French, English otherwise, the C and POSIX locales included. A locale this machine
// lacks still gives its language (LANG=fr_FR.UTF-8 without the French locale installed speaks
// French), and so does LANGUAGE=fr under the C.UTF-8 locale. Only the messages follow
// the locale: numbers written to files and records never do (LC_NUMERIC stays "C"), and a person
// reads a decimal number through nombre(), with the decimal comma in French. The C library's own
// messages (strerror, strsignal) stay untranslated: records keep them.
//
// What never changes with the language: option and sub-command names, record keys and values, CSV
// headers, and what the players print.
#pragma once

#include <string>

namespace langue {

// Takes the language from the environment and finds the catalogues, once per process; every
// function below calls it, and a program's main calls it first so that its own messages and the C
// library's (strerror) agree from the start.
void choisirLangue();

// The text in the user's language: the catalogue's translation, or the text itself.
const char *traduire(const char *texte) __attribute__((format_arg(1)));
const char *traduireDansContexte(const char *contexte, const char *texte)
    __attribute__((format_arg(2)));
// The singular or the plural form for n, as the language counts (French: 0 and 1 are singular).
const char *pluriel(const char *un, const char *plusieurs, unsigned long n)
    __attribute__((format_arg(1))) __attribute__((format_arg(2)));

// printf into a string. A translated format may take its arguments in another order ("%2$s").
std::string formater(const char *format, ...) __attribute__((format(printf, 1, 2)));

// x with the given number of decimals and the language's decimal separator: for people only.
std::string nombre(double x, int decimales);

// The language's code, "en" or "fr": for a page's lang attribute.
const char *code();

} // namespace langue

#define _(texte) ::langue::traduire(texte)
#define N_(texte) texte
#define P_(contexte, texte) ::langue::traduireDansContexte(contexte, texte)
