#include "commandes/aide.h"

#include "langue.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>

namespace arbitre {

namespace {

// A number as CLI11 writes it (std::to_string's "0.001000", a stream's "1e+06"), as a person
// reads it: "0.001", "1000000", with the language's decimal separator. Anything else is left.
std::string lisible(const std::string &nombre) {
    char *fin = nullptr;
    const double x = strtod(nombre.c_str(), &fin);
    if (nombre.empty() || *fin != 0 || nombre.find_first_of(".eE") == std::string::npos)
        return nombre;
    int decimales = 0;
    for (char texte[64]; decimales < 9; ++decimales) {
        snprintf(texte, sizeof texte, "%.*f", decimales, x);
        if (strtod(texte, nullptr) == x) break;
    }
    return langue::nombre(x, decimales);
}

// texte with each match of motif replaced by mot, as it is.
std::string remplacer(const std::string &texte, const std::regex &motif, const std::string &mot) {
    std::string r;
    auto debut = texte.cbegin();
    for (std::smatch m; std::regex_search(debut, texte.cend(), m, motif); debut = m[0].second)
        r += m.prefix().str() + mot;
    return r + std::string(debut, texte.cend());
}

// The type of an option's value, as the help names it: CLI11's type words and the description
// of its checks ("FLOAT:(FINI) AND (FLOAT in [0 - 1e+06])"), said again in the language.
std::string typeDit(const std::string &texte) {
    static const std::regex INTERVALLE(R"(\b([A-Z]+) in \[(\S+) - (\S+)\])");
    static const std::regex ET(R"(\) AND \()");
    const std::pair<std::regex, const char *> mots[] = {
        // TRANSLATORS: the types of the values of the command line, in its help.
        {std::regex(R"(\bTEXT\b)"), P_("type", "TEXT")},
        {std::regex(R"(\bFLOAT\b)"), P_("type", "FLOAT")},
        {std::regex(R"(\bUINT\b)"), P_("type", "UINT")},
        {std::regex(R"(\bINT\b)"), P_("type", "INT")}};
    std::string r;
    std::smatch m;
    std::string reste = texte;
    while (std::regex_search(reste, m, INTERVALLE)) {
        r += m.prefix().str() + langue::formater(_("%s in [%s - %s]"), m.str(1).c_str(),
                                                 lisible(m[2]).c_str(), lisible(m[3]).c_str());
        reste = m.suffix().str();
    }
    r += reste;
    // TRANSLATORS: joins two checks of a value, "(FINI) AND (FLOAT in [0 - 1e+06])".
    const std::string et = std::string(") ") + P_("checks", "AND") + " (";
    r = remplacer(r, ET, et);
    for (const auto &[mot, traduction] : mots) r = remplacer(r, mot, traduction);
    return r;
}

// The help's formatter, with the types of the values in the language.
class Formes : public CLI::Formatter {
  public:
    std::string make_option_opts(const CLI::Option *option) const override {
        return typeDit(CLI::Formatter::make_option_opts(option));
    }
};

// Why a check refused a value: the referee's own checks speak the language already; CLI11's
// ranges and sets, alone or joined by AND, are said again with the data they name.
std::string refus(const std::string &texte) {
    static const std::regex ET(R"(^\((.*)\) AND \((.*)\)$)");
    static const std::regex INTERVALLE(R"(^Value (.*) not in range (\S+) to (\S+)$)");
    static const std::regex ENSEMBLE(R"(^(.*) not in (\{.*\})$)");
    std::smatch m;
    if (std::regex_match(texte, m, ET))
        // TRANSLATORS: two reasons why a value of the command line is refused.
        return langue::formater(_("(%s) AND (%s)"), refus(m[1]).c_str(), refus(m[2]).c_str());
    if (std::regex_match(texte, m, INTERVALLE))
        return langue::formater(_("Value %s not in range %s to %s"), m.str(1).c_str(),
                                lisible(m[2]).c_str(), lisible(m[3]).c_str());
    if (std::regex_match(texte, m, ENSEMBLE))
        return langue::formater(_("%s not in %s"), m.str(1).c_str(), m.str(2).c_str());
    return texte;
}

// CLI11's text of a refusal of the kind E: its forms, each with the message that says it again
// from the data the form holds (at most three texts, in order). A message with a count has its
// plural too, and the count is the form's first number.
struct Forme {
    const char *motif;
    const char *message, *pluriel = nullptr;
};

std::string selon(const std::string &texte, std::initializer_list<Forme> formes) {
    std::smatch m;
    for (const Forme &f : formes) {
        if (!std::regex_match(texte, m, std::regex(f.motif))) continue;
        std::string d[3];
        for (size_t k = 0; k < 3 && k + 1 < m.size(); ++k) d[k] = m.str(k + 1);
        unsigned long n = 0;
        for (const std::string &x : d)
            if (!x.empty() && x.find_first_not_of("0123456789") == std::string::npos) {
                n = strtoul(x.c_str(), nullptr, 10);
                break;
            }
        const char *format = f.pluriel ? langue::pluriel(f.message, f.pluriel, n) : _(f.message);
        return langue::formater(format, d[0].c_str(), d[1].c_str(), d[2].c_str());
    }
    return texte;
}

// CLI11's message for a parse error, in the user's language, by the kind of error.
std::string direErreur(const CLI::Error &e) {
    const std::string texte = e.what();
    if (dynamic_cast<const CLI::ValidationError *>(&e)) {
        // "OPTION: why", the reason from a check.
        const size_t deuxPoints = texte.find(": ");
        if (deuxPoints == std::string::npos) return refus(texte);
        // TRANSLATORS: an option of the command line, and why its value is refused.
        return langue::formater(P_("command line", "%s: %s"), texte.substr(0, deuxPoints).c_str(),
                                refus(texte.substr(deuxPoints + 2)).c_str());
    }
    if (dynamic_cast<const CLI::ExtrasError *>(&e))
        return selon(texte, {{"^The following argument was not expected: (.*)$",
                              N_("The following argument was not expected: %s")},
                             {"^The following arguments were not expected: (.*)$",
                              N_("The following arguments were not expected: %s")}});
    if (dynamic_cast<const CLI::RequiredError *>(&e))
        return selon(texte, {{"^(.*) is required$", N_("%s is required")}});
    if (dynamic_cast<const CLI::RequiresError *>(&e))
        return selon(texte, {{"^(.*) requires (.*)$", N_("%s requires %s")}});
    if (dynamic_cast<const CLI::ExcludesError *>(&e))
        return selon(texte, {{"^(.*) excludes (.*)$", N_("%s excludes %s")}});
    if (dynamic_cast<const CLI::ArgumentMismatch *>(&e))
        // The missing value's type as the help names it.
        return selon(typeDit(texte),
                     {{"^(.*): ([0-9]+) required (.*) missing$", N_("%s: %s required %s missing")},
                      {"^(.*): At least ([0-9]+) required but received ([0-9]+)$",
                       N_("%s: At least %s required but received %s")},
                      {"^(.*): At Most ([0-9]+) required but received ([0-9]+)$",
                       N_("%s: At Most %s required but received %s")},
                      {"^(.*) was given a disallowed flag override$",
                       N_("%s was given a disallowed flag override")}});
    if (dynamic_cast<const CLI::ConversionError *>(&e))
        return selon(texte,
                     {{"^The value (.*) is not an allowed value for (.*)$",
                       N_("The value %s is not an allowed value for %s")},
                      {"^Could not convert: (.*) = (.*)$", N_("Could not convert: %s = %s")},
                      {"^(.*): too many inputs for a flag$", N_("%s: too many inputs for a flag")},
                      {"^(.*): Should be true/false or a number$",
                       N_("%s: Should be true/false or a number")}});
    return texte;
}

} // namespace

void parlerLaLangue(CLI::App &app) {
    auto formes = std::make_shared<Formes>();
    // TRANSLATORS: the words of a command's help. "Usage", "Positionals", "Options",
    // "Subcommands", "Needs", "Excludes" and "Env" are followed by ":" (with French typography,
    // end the translation with a space); the words in capitals are placeholders of the usage line
    // and badges.
    formes->label("Usage", P_("help", "Usage"));
    formes->label("Positionals", P_("help", "Positionals"));
    formes->label("OPTIONS", P_("help", "OPTIONS"));
    formes->label("SUBCOMMAND", P_("help", "SUBCOMMAND"));
    formes->label("SUBCOMMANDS", P_("help", "SUBCOMMANDS"));
    formes->label("REQUIRED", P_("help", "REQUIRED"));
    formes->label("Needs", P_("help", "Needs"));
    formes->label("Excludes", P_("help", "Excludes"));
    formes->label("Env", P_("help", "Env"));
    app.formatter(formes);
    // The groups' names are headings of the help; the sub-commands inherit them.
    app.option_defaults()->group(P_("help", "Options"));
    app.group(P_("help", "Subcommands"));
    app.set_help_flag("-h,--help", _("print this help message and exit"));
    app.failure_message(messageDErreur);
}

void rangerAides(CLI::App &app) {
    for (CLI::App *sous : app.get_subcommands({})) {
        if (CLI::Option *aide = sous->get_option_no_throw("--help"))
            aide->group(sous->option_defaults()->get_group());
        rangerAides(*sous);
    }
}

std::string messageDErreur(const CLI::App *app, const CLI::Error &e) {
    std::string message = direErreur(e) + "\n";
    if (const CLI::Option *aide = app->get_help_ptr())
        message +=
            langue::formater(_("Run with %s for more information."), aide->get_name().c_str()) +
            "\n";
    return message;
}

} // namespace arbitre
