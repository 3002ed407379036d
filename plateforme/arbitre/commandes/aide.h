// CLI11's own words in the user's language: the headings and badges of every help (one formatter
// that the referee and all its sub-commands share), the group names, the help flag, and the
// errors CLI11 finds in a command line, rebuilt by kind from the data they name.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace arbitre {

// Sets app's formatter, groups, help flag and error message; called before any option or
// sub-command is declared on app, since they inherit them as they are made.
void parlerLaLangue(CLI::App &app);

// The help flag of each sub-command of app, at any depth, joins the group of the other options:
// CLI11 makes it before a sub-command inherits its group.
void rangerAides(CLI::App &app);

// What CLI11 says of a command line it refuses, in the user's language, and where the help is.
std::string messageDErreur(const CLI::App *app, const CLI::Error &e);

} // namespace arbitre
