#pragma once
// Unit factors used by more than one layer, each defined only here.

// Knots to km/h. A knot is 1.852 km/h, but the dashboard has always converted
// with 1.85325, and its readings are kept as they always were: every speed the
// receiver takes in knots (the driver's record, RMC) is multiplied by this,
// never by 1.852.
inline constexpr double KNOTS_TO_KMH = 1.85325;

// Knots in one metre per second, with the true knot of 1852 m an hour: what a
// real receiver reports, for sources that measure speed in m/s (gpsd, the
// simulated chip). Their knots then pass through KNOTS_TO_KMH like any other.
inline constexpr double KNOTS_PER_METRE_PER_SECOND = 3600.0 / 1852.0;
