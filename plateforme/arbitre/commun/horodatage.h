// The date and time a game started, as its record keeps it: UTC in ISO 8601 to the second,
// "2026-12-16T22:40:05Z".
#pragma once

#include <ctime>
#include <string>

namespace arbitre {

// The given time (now by default) in that form.
std::string horodatage(time_t t = time(nullptr));

// Whether the text is a date and time in that form exactly: a real day of the calendar (leap
// years included), hours 00 to 23, minutes and seconds 00 to 59.
bool horodatageValide(const std::string &texte);

} // namespace arbitre
