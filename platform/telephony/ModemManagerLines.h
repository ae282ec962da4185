#pragma once
// ModemManager's modems as line devices, read over the D-Bus system bus with libmm-glib.
// Linked into the kelvane-modemmanager module (ModemManagerModule.h), which the program
// loads only when the device profile names ModemManager, and into the tests that read
// ModemManager in-process.
#include "platform/telephony/LineDevices.h"

#include <vector>

// One "Cellular Line" per modem, in the order of the modems' numbers. No system bus, or
// no ModemManager on it, gives no lines; the bus exchanges take at most timeoutMs in all.
std::vector<LineDevice> ListModemManagerLines(int timeoutMs);
