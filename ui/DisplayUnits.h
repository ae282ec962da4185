#pragma once
// The units the Detail View shows speed and altitude in. The "Use metric system" box
// picks metric when ticked; unticked it shows the run's other units, imperial unless
// the run was asked for nautical ones (knots, and feet as gpsd's cgps shows them).
#include "ui/DashboardReadings.h"

#include <optional>
#include <string>
#include <string_view>

enum class DisplayUnits { Metric, Imperial, Nautical };

// -u's letter, as gpsd's clients take it: m, i or n.
std::optional<DisplayUnits> UnitsFromLetter(std::string_view letter);

// GPSD_UNITS as gpsd's clients read it: metric, imperial or nautical in any case.
// Unset, empty or any other word is nullopt (they ignore it too).
std::optional<DisplayUnits> UnitsFromGpsdUnits(const char* value);

// Speed in km/h, mph or knots; the knots are the km/h taken back through the factor
// they came in by, so a receiver's knots read back as it reported them.
double SpeedInUnits(const DashboardReadings& readings, DisplayUnits units);

// Altitude in metres, or feet for both imperial and nautical.
double AltitudeInUnits(const DashboardReadings& readings, DisplayUnits units);

// A run's units: those given on the command line, else GPSD_UNITS's (gpsdUnits, as read
// from the environment), else nullopt (the stored setting). A GPSD_UNITS word that names
// no units is passed over with a note in *note.
std::optional<DisplayUnits> ChooseRunUnits(std::optional<DisplayUnits> given, const char* gpsdUnits,
                                           std::string* note);
