#include "platform/telephony/LineDevices.h"

// First version: the ModemManager source lists no lines yet.
std::unique_ptr<ILineDeviceSource> MakeModemManagerLineSource(int) { return MakeNoLineSource(); }
