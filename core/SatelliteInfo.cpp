/*
 * Maps a satellite system to a name and to a one-letter mark, with GPS as the plain case.
 */
#include "core/SatelliteInfo.h"

const char* GnssName(GnssSystem system)
{
    switch (system) {
    case GnssSystem::GPS: return "GPS";
    case GnssSystem::SBAS: return "SBAS";
    case GnssSystem::Galileo: return "Galileo";
    case GnssSystem::BeiDou: return "BeiDou";
    case GnssSystem::QZSS: return "QZSS";
    case GnssSystem::GLONASS: return "GLONASS";
    case GnssSystem::NavIC: return "NavIC";
    }
    // Reached only by a value outside the enumerators listed, which then passes as GPS.
    return "GPS";
}

wchar_t GnssLetter(GnssSystem system)
{
    switch (system) {
    // NUL rather than a letter: GPS goes unmarked.
    case GnssSystem::GPS: return L'\0';
    case GnssSystem::SBAS: return L'S';
    case GnssSystem::Galileo: return L'E';
    case GnssSystem::BeiDou: return L'C';
    case GnssSystem::QZSS: return L'J';
    case GnssSystem::GLONASS: return L'R';
    case GnssSystem::NavIC: return L'I';
    }
    return L'\0';
}
