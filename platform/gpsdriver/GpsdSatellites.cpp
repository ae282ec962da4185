/*
 * Turns libgps's skyview into a list of satellites with whole-number measurements, those used in
 * the solution first. GpsdSkySatellites passes each listed entry to GpsdSatellite, which drops one
 * without a positive PRN and names the system from gnssid and svid, or from the PRN ranges when
 * these do not settle it. Nothing is kept between calls.
 */
#include "platform/gpsdriver/GpsdSatellites.h"

#include <algorithm>
#include <cmath>

namespace {

std::int32_t WholeNonNegative(double value)
{
    // NaN and infinity read 0 too; the cap below keeps the rounded value within 32 bits.
    if (!std::isfinite(value) || value <= 0.0)
        return 0;
    return static_cast<std::int32_t>(std::lround(std::min(value, 1.0e6)));
}

std::int32_t WholeAzimuth(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Rounded before wrapping, so 359.6 becomes 360 and then 0; fmod keeps the sign, hence the
    // added turn: -90 gives 270.
    return static_cast<std::int32_t>(std::fmod(std::fmod(std::round(value), 360.0) + 360.0, 360.0));
}

struct Numbered {
    GnssSystem system;
    std::int32_t svid;
};

// gpsd's PRN ranges for a satellite reported without gnssid:svid.
Numbered FromPrn(std::int32_t prn)
{
    // 33 becomes 120, the numbering the 120 to 158 range below already uses.
    if (prn >= 33 && prn <= 64)
        return {GnssSystem::SBAS, prn + 87};
    if (prn >= 65 && prn <= 96)
        return {GnssSystem::GLONASS, prn - 64};
    if (prn >= 120 && prn <= 158)
        return {GnssSystem::SBAS, prn};
    if (prn >= 193 && prn <= 200)
        return {GnssSystem::QZSS, prn - 192};
    if (prn >= 201 && prn <= 237)
        return {GnssSystem::BeiDou, prn - 200};
    if (prn >= 301 && prn <= 336)
        return {GnssSystem::Galileo, prn - 300};
    if (prn >= 401 && prn <= 437)
        return {GnssSystem::BeiDou, prn - 400};
    // 1 to 32 and every number between the ranges above.
    return {GnssSystem::GPS, prn};
}

} // namespace

std::optional<SatelliteInfo> GpsdSatellite(const satellite_t& satellite)
{
    if (satellite.PRN <= 0)
        return std::nullopt;
    SatelliteInfo out;
    out.prn = satellite.PRN;
    out.elevation = WholeNonNegative(satellite.elevation);
    out.azimuth = WholeAzimuth(satellite.azimuth);
    out.snr = WholeNonNegative(satellite.ss);
    out.used = satellite.used ? 1 : 0;
    // Tested on svid, since gnssid 0 is also GPS and cannot show that the pair is missing.
    if (satellite.svid == 0) {
        const Numbered n = FromPrn(out.prn);
        out.gnss = n.system;
        out.svid = n.svid;
        return out;
    }
    out.svid = satellite.svid;
    switch (satellite.gnssid) {
    case 0: out.gnss = GnssSystem::GPS; break;
    case 1: out.gnss = GnssSystem::SBAS; break;
    case 2: out.gnss = GnssSystem::Galileo; break;
    case 3: out.gnss = GnssSystem::BeiDou; break;
    case 5: out.gnss = GnssSystem::QZSS; break;
    case 6: out.gnss = GnssSystem::GLONASS; break;
    case 7: out.gnss = GnssSystem::NavIC; break;
    case 4: // IMES
        return std::nullopt;
    default: {
        // A system this build does not know: placed by its PRN, as gpsd numbers it.
        const Numbered n = FromPrn(out.prn);
        out.gnss = n.system;
        out.svid = n.svid;
        break;
    }
    }
    return out;
}

std::vector<SatelliteInfo> GpsdSkySatellites(const gps_data_t& data)
{
    // Keeps the index inside skyview whatever count the report gives.
    const int listed = std::clamp(data.satellites_visible, 0, MAXCHANNELS);
    std::vector<SatelliteInfo> used;
    std::vector<SatelliteInfo> others;
    for (int i = 0; i < listed; ++i) {
        if (std::optional<SatelliteInfo> s = GpsdSatellite(data.skyview[i]))
            (s->used ? used : others).push_back(*s);
    }
    // Each group keeps gpsd's order.
    used.insert(used.end(), others.begin(), others.end());
    return used;
}
